// The name under which an album disc holds a photo's image and thumbnail: one rule for the job
// that writes the disc and for the check that compares a disc with the albums.
#pragma once

#include "file_names.h"
#include "joliet_text.h"

#include <string>

// The name the disc tree is given for a photo whose `FileName` is `photoFileName`; the tree's Joliet names replace what a disc cannot hold in
// it (an emoji, a control character), so it may be read back otherwise.
inline std::string PhotoDiscName(const std::string& photoFileName) {
    return FileNamePart(photoFileName);
}

// That name as a reader of the disc gets it back.
inline std::string PhotoDiscNameAsRead(const std::string& photoFileName) {
    return JolietNameAsRead(PhotoDiscName(photoFileName));
}
