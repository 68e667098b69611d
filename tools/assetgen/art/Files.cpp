// Files that are copied or written as text rather than drawn.
#include "../Jobs.h"
#include "../Text.h"

namespace assetgen {

// The game names its fonts after the commercial faces it was designed with; we ship free faces
// from Debian that cover every Vietnamese letter, under the names the code asks for.
void genFonts(Output& out) {
    out.copy("fonts/UTM Swiss Condensed.ttf", fontPath(Face::Condensed));
    out.copy("fonts/UTM AvoBold.ttf", fontPath(Face::Bold));
    out.copy("fonts/UTM Bebas.ttf", fontPath(Face::CondensedBold));
}

// The distribution channel of a build made from this tree. A cp.plist kept in the repository's
// assets/ folder replaces this one when the assets are copied.
void genResourceFiles(Output& out) {
    out.text("cp.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n"
             "<dict>\n"
             "    <key>cp</key>\n"
             "    <string>1</string>\n"
             "</dict>\n"
             "</plist>\n");
}

}  // namespace assetgen
