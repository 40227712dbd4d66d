#include "command_line_import.h"
#include "mainform.h"

#include <QApplication>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kUsageText =
    "Usage: fotolark [Qt options]\n"
    "       fotolark --import FOLDER --album TITLE\n"
    "\n"
    "Keeps photos in albums with a caption and notes, takes images in from files and\n"
    "scanners, edits the current image, and writes chosen albums to a CD/DVD or an ISO\n"
    "image. fotolark-disc writes albums to a disc or an image without the window.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "  --import FOLDER --album TITLE\n"
    "              add every picture under FOLDER to the album TITLE (made when there\n"
    "              is none) without the window, and print what was added, what the\n"
    "              albums already held and what could not be read\n"
    "\n"
    "Qt's own options, such as -platform or -style, are passed on to Qt.\n";

// --help and --version are answered before Qt starts, so that they work without a display.
// True when one was given and answered.
bool AnsweredInformationOption(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::printf("fotolark %s\n", FOTOLARK_VERSION);
            return true;
        }
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsageText, stdout);
            return true;
        }
    }
    return false;
}

struct TImportRequest {
    std::string Folder, Album;
};

// --import FOLDER --album TITLE, in either order; nothing when --import is not given. A
// request without both values is answered with the usage text and status 2.
std::optional<TImportRequest> ImportRequest(int argc, char* argv[], bool& malformed) {
    std::optional<TImportRequest> request;
    bool album = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument != "--import" && argument != "--album") continue;
        if (!request) request.emplace();
        if (i + 1 >= argc) {
            malformed = true;
            break;
        }
        (argument == "--import" ? request->Folder : request->Album) = argv[++i];
        album = album || argument == "--album";
    }
    if (request && (request->Folder.empty() || !album || request->Album.empty())) malformed = true;
    return request;
}

} // namespace

int main(int argc, char* argv[]) {
    if (AnsweredInformationOption(argc, argv)) return 0;
    bool malformed = false;
    if (const auto request = ImportRequest(argc, argv, malformed); request || malformed) {
        if (malformed) {
            std::fputs(kUsageText, stderr);
            return 2;
        }
        QCoreApplication application(argc, argv);  // settings and picture readers, no window
        QCoreApplication::setApplicationName("Fotolark");
        return RunCommandLineImport(request->Folder, request->Album, std::cout, std::cerr);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Fotolark");
    QApplication::setApplicationVersion(FOTOLARK_VERSION);
    // Lets the desktop match the window with its menu entry (and its icon) on Wayland too.
    QApplication::setDesktopFileName(FOTOLARK_APP_ID);
    TMainForm window;
    window.show();
    return application.exec();
}
