/*
 * Turns the fotolark-disc command line into a TDiscOptions and refuses combinations that cannot
 * run. ParseDiscOptions walks the arguments once, setting flags and taking the value after each
 * option that needs one. DriveLetterOf and SpanSectorsOf check the drive and --span values as they
 * come. Only after the walk does it check how the chosen targets go together. It stops at the
 * first problem and leaves a one-line reason in `error`.
 */
#include "disc_options.h"

#include "disc_content.h"

#include <cstdint>

namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
size_t CharacterCount(const std::string& text) {
    // Only lead bytes are counted: a UTF-8 continuation byte has 10 in its top two bits, so
    // masking with 0xC0 and comparing with 0x80 skips it. For "é", the two bytes C3 A9, the count
    // is 1.
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

char DriveLetterOf(const std::string& drive) {
    const std::string node = "/dev/sr";
    if (drive.rfind(node, 0) == 0) {
        const std::string number = drive.substr(node.size());
        // The number may have at most two digits and nothing else, so stoi below can neither throw
        // nor see a sign. "/dev/sr", "/dev/sr1a" and "/dev/sr100" all give 0.
        if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        const int index = std::stoi(number);
        // Only offsets up to 'Z' - 'D', that is 22, map to a letter: /dev/sr22 gives Z and
        // /dev/sr23 gives 0.
        return index <= 'Z' - 'D' ? static_cast<char>('D' + index) : 0;
    }
    // A letter form is one character, or a character followed by a colon. "e" and "E:" pass here,
    // "ef" does not, and a digit such as "1" fails the range check after case folding.
    if (drive.empty() || drive.size() > 2 || (drive.size() == 2 && drive[1] != ':')) return 0;
    const char letter = static_cast<char>(toupper(static_cast<unsigned char>(drive[0])));
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// Options may come in any order. A repeated string option keeps its last value, except --album,
// which appends each title in the order given.
bool ParseDiscOptions(const std::vector<std::string>& args, TDiscOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version end the parse at once, so arguments after them are never looked at, not
        // even unknown ones.
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
            return true;
        }
        if (arg == "--version") {
            options.Version = true;
            return true;
        }
        bool* flag = arg == "--verbose"       ? &options.Verbose
                     : arg == "--test-write"  ? &options.TestWrite
                     : arg == "--list-drives" ? &options.ListDrives
                     : arg == "--not-on-disc" ? &options.NotOnDisc
                                              : nullptr;
        if (flag) {
            *flag = true;
            continue;
        }
        if (arg == "--verify" || arg == "--no-verify") {
            options.Verify = arg == "--verify";
            continue;
        }
        if (arg == "--no-web") {
            options.WebPages = false;
            continue;
        }
        if (arg == "--drive") {
            if (i + 1 >= args.size()) {
                error = "option '--drive' needs a value";
                return false;
            }
            // The value is consumed with ++i, so it is never read as an option itself. A 0 from
            // DriveLetterOf is the error signal here, since 0 also means no drive.
            options.DriveLetter = DriveLetterOf(args[++i]);
            if (!options.DriveLetter) {
                error = "'" + args[i] + "' is no drive: give a letter such as E or a node such as /dev/sr1";
                return false;
            }
            continue;
        }
        std::string* target = arg == "--iso" ? &options.IsoFile
                              : arg == "--title" ? &options.Title
                              : arg == "--base" ? &options.BaseDir
                              : arg == "--viewer" ? &options.Viewer
                              : arg == "--compare" ? &options.Compare
                              : arg == "--folder" ? &options.FolderPlace
                              : arg == "--zip" ? &options.ZipFile
                              : nullptr;
        // album and span are fresh locals on each pass. Pointing target at them lets the shared
        // value handling below read the next argument, and the checks after it tell by address
        // which one was filled.
        std::string album, span;
        if (arg == "--album") target = &album;
        if (arg == "--span") {
            // With a drive the size may be left to the blank disc in it.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                options.SpanSectors = kSpanDiscSize;
                continue;
            }
            target = &span;
        }
        if (!target) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option '" + arg + "' needs a value";
            return false;
        }
        *target = args[++i];
        if (target == &album) options.Albums.push_back(album);
        // The assignment inside the condition stores SpanSectorsOf's result before it is tested,
        // so an unreadable size fails the parse and leaves SpanSectors at 0.
        if (target == &span && !(options.SpanSectors = SpanSectorsOf(span))) {
            error = "'" + span + "' is no disc size: give bytes with K, M or G, or cd, dvd, dvd-dl, bd or bd-dl";
            return false;
        }
    }
    // --list-drives skips every check below, so targets and a title given with it are ignored.
    if (options.ListDrives) return true;
    // --not-on-disc and --compare each refuse the write targets named in their tests. They then
    // return before the target and title checks, which only the writing jobs reach.
    if (options.NotOnDisc) {
        if (!options.IsoFile.empty() || options.DriveLetter || options.TestWrite || !options.FolderPlace.empty() ||
            !options.ZipFile.empty() || !options.Compare.empty()) {
            error = "--not-on-disc takes only --base DIR";
            return false;
        }
        return true;
    }
    if (!options.Compare.empty()) {
        if (!options.IsoFile.empty() || options.DriveLetter || options.TestWrite || !options.FolderPlace.empty() ||
            !options.ZipFile.empty()) {
            error = "--compare cannot be combined with --iso, --drive, --folder, --zip or --test-write";
            return false;
        }
        return true;
    }
    // handOvers counts --folder and --zip. With either present, the hand-overs plus --iso and
    // --drive must come to exactly one. --folder X --zip Y gives 2 and fails, and so does --folder
    // X --iso F (1 + 1).
    const int handOvers = !options.FolderPlace.empty() + !options.ZipFile.empty();
    if (handOvers > 0 && handOvers + !options.IsoFile.empty() + (options.DriveLetter != 0) > 1) {
        error = "give only one of --iso FILE, --drive LETTER, --folder DIR and --zip FILE";
        return false;
    }
    // Without a hand-over, exactly one of --iso and --drive is needed. The equality holds when
    // both are missing or both are present, and IsoFile.empty() tells the two apart for the
    // message.
    if (handOvers == 0 && options.IsoFile.empty() == !options.DriveLetter) {
        error = options.IsoFile.empty() ? "the image file is missing: give --iso FILE"
                                        : "give either --iso FILE or --drive LETTER, not both";
        return false;
    }
    if (options.SpanSectors && options.IsoFile.empty() && !options.DriveLetter) {
        error = "--span needs --iso FILE or --drive LETTER";
        return false;
    }
    if (options.SpanSectors == kSpanDiscSize && !options.DriveLetter) {
        error = "--span needs a SIZE with --iso";
        return false;
    }
    if (options.TestWrite && !options.DriveLetter) {
        error = "--test-write needs --drive LETTER";
        return false;
    }
    // The limit counts characters, not bytes, so a title of 32 two-byte characters (64 bytes)
    // passes.
    if (CharacterCount(options.Title) > kMaxTitleCharacters) {
        error = "the title has more than 32 characters";
        return false;
    }
    if (HasControlCharacters(options.Title)) {
        error = "the title holds a control character, such as a line break";
        return false;
    }
    return true;
}

// Named media are matched first, exactly and in lower case, so "CD" falls through to the digit
// parse and gives 0. Otherwise the value is a run of digits with at most one unit letter K, M or G
// in either case. Example: "4G" has shift 30, 4 << 30 = 4294967296 bytes, and / 2048 gives 2097152
// sectors.
int64_t SpanSectorsOf(const std::string& size) {
    const struct {
        const char* Name;
        int64_t Sectors;
    } media[] = {{"cd", 333000}, {"dvd", 2295104}, {"dvd-dl", 4171712}, {"bd", 12219392}, {"bd-dl", 24438784}};
    for (const auto& medium : media)
        if (size == medium.Name) return medium.Sectors;
    size_t digits = 0;
    while (digits < size.size() && size[digits] >= '0' && size[digits] <= '9') ++digits;
    // No leading digit, more than 13 digits, or more than one character after the digits gives 0:
    // "-5", "10MB" and "4 G" all fail. Thirteen digits keep stoll within int64_t.
    if (digits == 0 || digits > 13 || size.size() > digits + 1) return 0;
    int shift = 0;
    if (size.size() == digits + 1) {
        const char unit = static_cast<char>(toupper(static_cast<unsigned char>(size[digits])));
        shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : -1;
        if (shift < 0) return 0;
    }
    const int64_t count = std::stoll(size.substr(0, digits));
    // This guards the shift against overflow. A 13-digit count with G is refused, while the same
    // count with no unit passes.
    if (count > (INT64_MAX >> shift)) return 0;
    // Integer division drops a part sector. Any size under 2048 bytes, such as "1000", comes out
    // as 0, which the parser reports as no disc size.
    return (count << shift) / 2048;
}

std::string DiscUsageText() {
    return "Usage: fotolark-disc --iso FILE [--span SIZE] [--title TEXT] [--album TITLE]...\n"
           "                     [--base DIR] [--viewer FILE] [--no-web] [--verbose]\n"
           "                     [--verify | --no-verify]\n"
           "       fotolark-disc --drive LETTER [--span [SIZE]] [--test-write] [the same options]\n"
           "       fotolark-disc --folder DIR | --zip FILE [the same options]\n"
           "       fotolark-disc --compare DRIVE|FILE [--base DIR] [--verbose]\n"
           "       fotolark-disc --not-on-disc [--base DIR]\n"
           "       fotolark-disc --list-drives\n"
           "\n"
           "Writes Fotolark albums, their photos and thumbnails, the album viewer, an autorun\n"
           "file and the album catalogue into an ISO 9660 + Joliet image file, or onto the\n"
           "disc in a CD/DVD recorder, exactly as the \"Create a CD\" window does, with web\n"
           "pages (index.html and Web/) that show the albums in any browser.\n"
           "\n"
           "  --iso FILE       the image file to write (an existing file is replaced; never a\n"
           "                   file the disc is made from, nor one in Albums/ or Images/)\n"
           "  --span SIZE      when the albums do not fit on one disc of SIZE, spread them over a\n"
           "                   numbered set of discs, each complete with its own viewer,\n"
           "                   catalogue and pages: with --iso the images NAME-1.iso,\n"
           "                   NAME-2.iso, ...; with --drive one disc after another (SIZE may be\n"
           "                   left out: the blank disc's). SIZE is bytes with K, M or G, or cd\n"
           "                   (650 MB), dvd, dvd-dl, bd or bd-dl\n"
           "  --drive LETTER   the recorder to write to: a drive letter (D is /dev/sr0, E is\n"
           "                   /dev/sr1, ...) or its device node; the disc is ejected at the end\n"
           "  --folder DIR     write the same files into a folder named after the title (or\n"
           "                   \"Fotolark\") inside DIR, such as a USB stick; a folder of that\n"
           "                   name is only replaced when an earlier --folder wrote it\n"
           "  --zip FILE       write the same files into a zip file, to send\n"
           "  --test-write     with --drive: a test write, which records nothing\n"
           "  --verify         read back what was written and compare it (the default)\n"
           "  --no-verify      do not read back what was written\n"
           "  --list-drives    list the CD/DVD drives and what each can write\n"
           "  --compare DRIVE|FILE\n"
           "                   check a Fotolark disc (a drive letter or node such as /dev/sr0) or\n"
           "                   image file against the albums: per album, which photos are\n"
           "                   equal, different, unreadable, missing from the disc or missing\n"
           "                   from the albums (--verbose lists the equal ones too); a disc that\n"
           "                   reads whole and equal joins the record of discs written\n"
           "  --not-on-disc    list the photos that are on no disc or image written yet, or\n"
           "                   changed since: one line each, the album's title, a tab and the\n"
           "                   photo's file name. Every disc and image written (and every disc\n"
           "                   --compare finds equal) is kept in Albums/Discs.txt\n"
           "  --title TEXT     the disc title, at most 32 characters (default: none; the\n"
           "                   volume is then named \"Fotolark\")\n"
           "  --album TITLE    put the album with this title on the disc; repeat it for more\n"
           "                   albums, in the order wanted (default: every album, in saved order)\n"
           "  --base DIR       the Fotolark base folder holding Albums/ and Images/\n"
           "                   (default: the base folder of Fotolark's settings)\n"
           "  --viewer FILE    the album viewer to place on the disc, where it is always\n"
           "                   called Diorama.exe (default: the one installed with Fotolark)\n"
           "  --no-web         leave the web pages off the disc\n"
           "  --verbose        list every file as it is added, and the disc component's trace\n"
           "                   (files left off the disc are always listed)\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Ctrl-C aborts a job. While the recorder keeps a job waiting for more than 10 seconds,\n"
           "a line \"waiting for the drive, N s\" follows every 30 seconds; while the disc is\n"
           "being finalized, a first Ctrl-C only warns and a second one aborts.\n"
           "\n"
           "Exit status: 0 when the image, disc, folder or zip was written, 1 when the job failed\n"
           "(the reason is printed), 2 for a usage error, an image or zip file that would\n"
           "overwrite an input, or a folder or drive that cannot take the albums.\n"
           "With --compare: 0 when everything on the disc matches the albums, 1 when not or when\n"
           "the disc cannot be read.\n"
           "With --not-on-disc: 0 when every photo is on some disc, 1 when photos are listed or\n"
           "the record of discs cannot be read.\n";
}
