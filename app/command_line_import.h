// `fotolark --import FOLDER --album TITLE`: a folder into an album without the window, for
// scripts. The album is the first whose title matches in any letter case, or a new one.
#pragma once

#include <ostream>
#include <string>

// Imports and writes the album file; prints the import's summary to `out` and failures to
// `err`. Returns the exit status: 0 done, 1 when the folder or the album cannot be used.
int RunCommandLineImport(const std::string& folder, const std::string& albumTitle, std::ostream& out,
                         std::ostream& err);
