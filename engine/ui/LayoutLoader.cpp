// Contents
//   1. The keys of each kind
//   2. Building one widget: creating it, its own keys, the common keys, its children
//   3. The file and the root
#include "engine/ui/LayoutLoader.h"

#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

using Value = rapidjson::Value;
using Keys = std::vector<std::string_view>;

// Deeper trees are refused, so that no file can exhaust the stack.
constexpr int kMaxDepth = 64;

// ---- 1. The keys of each kind -------------------------------------------------------------------

enum class Kind { Widget, Panel, Button, Text, Image, CheckBox, EditBox, ListView, PageView };

// In the order of Kind: build casts the position of the matching name to the enumerator, so
// "ListView" at 7 becomes Kind::ListView. A new kind goes into both at the same place, and into
// keysOf and create.
constexpr std::array<std::string_view, 9> kKindNames = {"Widget",   "Panel",   "Button",   "Text",    "Image",
                                                        "CheckBox", "EditBox", "ListView", "PageView"};

// These lists serve the unknown-key warnings alone. A key takes effect because the building code
// below reads it, so a new one is needed in both places.
const Keys kCommonKeys = {"type",    "name",     "tag",     "position",  "size",           "anchor",
                          "scale",   "rotation", "visible", "touchable", "swallowTouches", "zOrder",
                          "opacity", "color",    "bright",  "clipping",  "children"};
const Keys kPanelKeys = {"background"};
const Keys kBackgroundKeys = {"color", "opacity", "image", "frame", "slice"};

// The keys accepted for a kind: a copy of the common ones with the kind's own added. A "title" is
// thus reported on an Image and passes on a Button. A key that create reads but this list lacks
// would work and still be reported as unknown.
Keys keysOf(Kind kind) {
    Keys keys = kCommonKeys;
    const auto add = [&keys](const Keys& more) { keys.insert(keys.end(), more.begin(), more.end()); };
    switch (kind) {
        case Kind::Widget:
            break;
        case Kind::Panel:
            add(kPanelKeys);
            break;
        case Kind::Button:
            add({"image", "frame", "pressedImage", "pressedFrame", "disabledImage", "disabledFrame", "slice",
                 "title", "font", "fontSize", "titleColor", "zoomOnPress"});
            break;
        case Kind::Text:
            add({"text", "font", "fontSize", "textColor", "align", "valign"});
            break;
        case Kind::Image:
            add({"image", "frame", "slice"});
            break;
        case Kind::CheckBox:
            add({"image", "frame", "selectedImage", "selectedFrame", "selected"});
            break;
        case Kind::EditBox:
            add({"image", "frame", "slice", "text", "font", "fontSize", "textColor", "placeholder",
                 "placeholderFont", "placeholderFontSize", "placeholderColor", "maxLength", "inputMode",
                 "inputFlag", "returnType"});
            break;
        case Kind::ListView:
            add(kPanelKeys);
            add({"items", "itemMargin", "gravity"});
            break;
        case Kind::PageView:
            add(kPanelKeys);
            add({"pages", "page"});
            break;
    }
    return keys;
}

// The position of a name is cast to the enumerator of the same rank, so each list has to follow
// the order of its enum: "phone" at 5 gives EditBox::InputMode::PhoneNumber, and swapping two
// names would swap their meaning.
constexpr std::array<std::string_view, 3> kHAlignNames = {"left", "center", "right"};
constexpr std::array<std::string_view, 3> kVAlignNames = {"top", "center", "bottom"};
constexpr std::array<std::string_view, 3> kGravityNames = {"left", "center", "right"};
constexpr std::array<std::string_view, 7> kInputModeNames = {"any",     "singleLine", "email",  "url",
                                                             "numeric", "phone",      "decimal"};
constexpr std::array<std::string_view, 3> kInputFlagNames = {"none", "password", "sensitive"};
constexpr std::array<std::string_view, 5> kReturnTypeNames = {"default", "done", "send", "search", "go"};

// ---- 2. Building one widget ---------------------------------------------------------------------

struct Picture {
    std::string name;
    ImageSource source = ImageSource::File;
};

struct Slice {
    bool sliced = false;
    Rect capInsets;
};

// Builds a widget tree from parsed JSON. build makes one widget and reaches its descendants
// through eachWidget, which calls build again one level deeper. Path and depth travel as
// arguments, so nothing is kept between calls. The reader is held by reference and has to outlive
// the builder.
class Builder {
public:
    explicit Builder(const LayoutReader& reader) : r(reader) {}

    std::shared_ptr<Widget> build(const Value& object, const std::string& parentPath, int depth) const;
    void applyPanel(Panel& panel, const Value& object, const std::string& at) const;
    void applyCommon(Widget& widget, Kind kind, const Value& object, const std::string& at) const;
    void addChildren(Widget& widget, const Value& object, const std::string& at, int depth) const;
    // The widgets of an array key, in order.
    void eachWidget(const Value& object, const char* key, const std::string& at, int depth,
                    const std::function<void(std::shared_ptr<Widget>)>& take) const;

private:
    std::shared_ptr<Widget> create(Kind kind, const Value& object, const std::string& at) const;
    std::shared_ptr<Widget> createButton(const Value& object, const std::string& at) const;
    std::shared_ptr<Widget> createText(const Value& object, const std::string& at) const;
    std::shared_ptr<Widget> createEditBox(const Value& object, const std::string& at) const;
    std::optional<Picture> picture(const Value& object, const char* fileKey, const char* frameKey,
                                   const std::string& at) const;
    Slice slice(const Value& object, const std::string& at) const;

    const LayoutReader& r;
};

// Reads two alternative keys, giving nothing when neither holds a string. With "image": "a.png"
// and "frame": "b" the result is the file a.png, plus a warning. Nothing is loaded here; on an
// empty result the callers leave the widget's picture alone.
std::optional<Picture> Builder::picture(const Value& object, const char* fileKey, const char* frameKey,
                                        const std::string& at) const {
    const auto file = r.string(object, fileKey, at);
    const auto frame = r.string(object, frameKey, at);
    if (file && frame) {
        r.warn(at, std::string("both \"") + fileKey + "\" and \"" + frameKey + "\"; the file is used");
    }
    if (file) return Picture{*file, ImageSource::File};
    if (frame) return Picture{*frame, ImageSource::Frame};
    return std::nullopt;
}

// Accepts three forms: absent or false means stretched whole, true means cut in nine with the
// middle third as centre, and a rectangle means cut in nine around it. A value of another form
// counts as absent.
Slice Builder::slice(const Value& object, const std::string& at) const {
    const auto it = object.FindMember("slice");
    if (it == object.MemberEnd()) return {};
    if (it->value.IsBool()) return {it->value.GetBool(), {}};
    if (const auto centre = r.rect(object, "slice", at)) return {true, *centre};
    return {};
}

// Makes the widget of one JSON object with everything below it. Null for an entry that is no
// object or lies too deep; eachWidget passes over it and still builds its siblings. `at` is the
// path shown in warnings, such as root/menu/(unnamed), so the name is read before the depth is
// checked.
std::shared_ptr<Widget> Builder::build(const Value& object, const std::string& parentPath, int depth) const {
    if (!object.IsObject()) {
        r.warn(parentPath, "a widget should be an object; skipped");
        return nullptr;
    }
    const std::string name = r.string(object, "name", parentPath).value_or("");
    const std::string at = parentPath + "/" + (name.empty() ? "(unnamed)" : name);
    // The root is level 0 and its children level 1, so a widget at level 64 is built and one at 65
    // is dropped with its whole subtree.
    if (depth > kMaxDepth) {
        r.warn(at, "widgets nested deeper than " + std::to_string(kMaxDepth) + " levels; skipped");
        return nullptr;
    }
    // Stays a Panel when "type" is absent or names no known kind, so the object is still built
    // with its children.
    Kind kind = Kind::Panel;
    if (const auto type = r.choice(object, "type", kKindNames, at)) kind = static_cast<Kind>(*type);
    r.reportUnknownKeys(object, keysOf(kind), at);

    // The kind's own keys come before the common ones, so that "size" replaces the size an image
    // took from its picture: a 100 by 50 picture given a size of 200 by 50 ends up stretched to
    // twice its width.
    std::shared_ptr<Widget> widget = create(kind, object, at);
    applyCommon(*widget, kind, object, at);
    // The casts here and for PageView rely on create making exactly these classes for these kinds.
    if (kind == Kind::ListView) {
        auto& list = static_cast<ListView&>(*widget);
        if (const auto margin = r.number(object, "itemMargin", at)) list.setItemsMargin(*margin);
        if (const auto gravity = r.choice(object, "gravity", kGravityNames, at)) {
            list.setGravity(static_cast<ListView::Gravity>(*gravity));
        }
        eachWidget(object, "items", at, depth,
                   [&list](auto item) { list.pushBackCustomItem(std::move(item)); });
    } else if (kind == Kind::PageView) {
        auto& pages = static_cast<PageView&>(*widget);
        eachWidget(object, "pages", at, depth, [&pages](auto page) { pages.addPage(std::move(page)); });
        // Read once the pages are added, so the index refers to pages already there. A negative
        // one is ignored, as the cast to size_t would turn it into a huge number.
        if (const auto page = r.integer(object, "page", at); page && *page >= 0) {
            pages.setCurrentPageIndex(static_cast<size_t>(*page));
        }
    }
    addChildren(*widget, object, at, depth);
    return widget;
}

std::shared_ptr<Widget> Builder::create(Kind kind, const Value& object, const std::string& at) const {
    switch (kind) {
        case Kind::Widget:
            return Widget::create();
        case Kind::Panel: {
            auto panel = Panel::create();
            applyPanel(*panel, object, at);
            return panel;
        }
        case Kind::Button:
            return createButton(object, at);
        case Kind::Text:
            return createText(object, at);
        case Kind::Image: {
            auto image = Image::create();
            const Slice cut = slice(object, at);
            image->setSliced(cut.sliced, cut.capInsets);
            if (const auto shown = picture(object, "image", "frame", at)) {
                image->loadTexture(shown->name, shown->source);
            }
            return image;
        }
        case Kind::CheckBox: {
            auto box = CheckBox::create();
            // For a check box the plain "image" or "frame" is the unselected look.
            if (const auto off = picture(object, "image", "frame", at)) {
                box->loadTextureOff(off->name, off->source);
            }
            if (const auto on = picture(object, "selectedImage", "selectedFrame", at)) {
                box->loadTextureOn(on->name, on->source);
            }
            if (const auto selected = r.boolean(object, "selected", at)) box->setSelected(*selected);
            return box;
        }
        case Kind::EditBox:
            return createEditBox(object, at);
        case Kind::ListView: {
            auto list = ListView::create();
            applyPanel(*list, object, at);
            return list;
        }
        case Kind::PageView: {
            auto pages = PageView::create();
            applyPanel(*pages, object, at);
            return pages;
        }
    }
    return Widget::create();
}

// Shared by Panel, ListView, PageView and the root; without a "background" object the panel stays
// as created. Colour and picture are independent and may both be given. "opacity" goes with the
// colour and "slice" with the picture, so neither has an effect alone.
void Builder::applyPanel(Panel& panel, const Value& object, const std::string& at) const {
    const Value* background = r.object(object, "background", at);
    if (!background) return;
    const std::string where = at + " background";
    r.reportUnknownKeys(*background, kBackgroundKeys, where);
    if (const auto color = r.color(*background, "color", where)) {
        panel.setBackgroundColor(*color, r.byte(*background, "opacity", where).value_or(255));
    }
    if (const auto shown = picture(*background, "image", "frame", where)) {
        panel.setBackgroundImage(shown->name, shown->source);
        const Slice cut = slice(*background, where);
        panel.setBackgroundImageSliced(cut.sliced, cut.capInsets);
    }
}

// One "slice" covers the button's pictures and is set even when absent, to off. Other absent keys
// leave the button's defaults, except the zoom, whose default follows from the pressed picture.
std::shared_ptr<Widget> Builder::createButton(const Value& object, const std::string& at) const {
    auto button = Button::create();
    const Slice cut = slice(object, at);
    button->setSliced(cut.sliced, cut.capInsets);
    if (const auto normal = picture(object, "image", "frame", at)) {
        button->loadTextureNormal(normal->name, normal->source);
    }
    // Kept in a variable because the zoom depends on it: a button with "pressedImage" zooms if
    // "zoomOnPress" is true, one without zooms unless it is false.
    const auto pressed = picture(object, "pressedImage", "pressedFrame", at);
    if (pressed) button->loadTexturePressed(pressed->name, pressed->source);
    if (const auto disabled = picture(object, "disabledImage", "disabledFrame", at)) {
        button->loadTextureDisabled(disabled->name, disabled->source);
    }
    // Without a pressed image, the zoom is what shows the press.
    button->setZoomOnPress(r.boolean(object, "zoomOnPress", at).value_or(!pressed));
    if (const auto font = r.string(object, "font", at)) button->setTitleFontName(*font);
    if (const auto size = r.number(object, "fontSize", at)) button->setTitleFontSize(*size);
    if (const auto color = r.color(object, "titleColor", at)) button->setTitleColor(*color);
    if (const auto title = r.string(object, "title", at)) button->setTitleText(*title);
    return button;
}

// Uses "size" itself, and applyCommon skips that key for a Text, so the two have to change
// together. The string is set last, when font, font size and area are in place.
std::shared_ptr<Widget> Builder::createText(const Value& object, const std::string& at) const {
    auto text = Text::create();
    if (const auto font = r.string(object, "font", at)) text->setFontName(*font);
    if (const auto size = r.number(object, "fontSize", at)) text->setFontSize(*size);
    if (const auto color = r.color(object, "textColor", at)) text->setTextColor(*color);
    if (const auto align = r.choice(object, "align", kHAlignNames, at)) {
        text->setTextHorizontalAlignment(static_cast<TextHAlignment>(*align));
    }
    if (const auto align = r.choice(object, "valign", kVAlignNames, at)) {
        text->setTextVerticalAlignment(static_cast<TextVAlignment>(*align));
    }
    // The size of a text is the area it wraps and aligns in.
    if (const auto area = r.pair(object, "size", at)) text->setTextAreaSize({area->x, area->y});
    if (const auto string = r.string(object, "text", at)) text->setString(*string);
    return text;
}

// Created without a size; applyCommon sets it later from "size". setText cleans and cuts by the
// limits in force when it is called, so input mode and maximum length come before the text: with a
// maximum of 3, "abcde" becomes "abc".
std::shared_ptr<Widget> Builder::createEditBox(const Value& object, const std::string& at) const {
    auto box = EditBox::create({});
    if (const auto background = picture(object, "image", "frame", at)) {
        // The box cuts its background in nine by itself, so just the insets are passed on; empty
        // ones mean the middle third.
        box->setBackground(background->name, background->source, slice(object, at).capInsets);
    }
    if (const auto font = r.string(object, "font", at)) box->setFontName(*font);
    if (const auto size = r.number(object, "fontSize", at)) box->setFontSize(*size);
    if (const auto color = r.color(object, "textColor", at)) box->setFontColor(*color);
    if (const auto font = r.string(object, "placeholderFont", at)) box->setPlaceholderFontName(*font);
    if (const auto size = r.number(object, "placeholderFontSize", at)) box->setPlaceholderFontSize(*size);
    if (const auto color = r.color(object, "placeholderColor", at)) box->setPlaceholderFontColor(*color);
    if (const auto text = r.string(object, "placeholder", at)) box->setPlaceholder(*text);
    if (const auto mode = r.choice(object, "inputMode", kInputModeNames, at)) {
        box->setInputMode(static_cast<EditBox::InputMode>(*mode));
    }
    if (const auto flag = r.choice(object, "inputFlag", kInputFlagNames, at)) {
        box->setInputFlag(static_cast<EditBox::InputFlag>(*flag));
    }
    if (const auto type = r.choice(object, "returnType", kReturnTypeNames, at)) {
        box->setReturnType(static_cast<EditBox::ReturnType>(*type));
    }
    if (const auto length = r.integer(object, "maxLength", at)) box->setMaxLength(*length);
    if (const auto text = r.string(object, "text", at)) box->setText(*text);
    return box;
}

// Each key is optional, and one for which the reader yields no value leaves what the widget got at
// its creation. The root goes through here too, so its "size" overrides the design size.
void Builder::applyCommon(Widget& widget, Kind kind, const Value& object, const std::string& at) const {
    if (const auto name = r.string(object, "name", at)) widget.setName(*name);
    if (const auto tag = r.integer(object, "tag", at)) widget.setTag(*tag);
    if (kind != Kind::Text) {
        if (const auto size = r.pair(object, "size", at)) widget.setContentSize({size->x, size->y});
    }
    if (const auto anchor = r.pair(object, "anchor", at)) widget.setAnchorPoint(*anchor);
    if (const auto position = r.pair(object, "position", at)) widget.setPosition(*position);
    const auto scale = object.FindMember("scale");
    // Looked up directly because the key has two forms: the number 2 scales both axes by 2, while
    // a pair of 2 and 0.5 doubles the width and halves the height.
    if (scale != object.MemberEnd()) {
        if (scale->value.IsNumber()) {
            widget.setScale(static_cast<float>(scale->value.GetDouble()));
        } else if (const auto both = r.pair(object, "scale", at)) {
            widget.setScaleX(both->x);
            widget.setScaleY(both->y);
        }
    }
    if (const auto degrees = r.number(object, "rotation", at)) widget.setRotation(*degrees);
    if (const auto visible = r.boolean(object, "visible", at)) widget.setVisible(*visible);
    if (const auto touchable = r.boolean(object, "touchable", at)) widget.setTouchEnabled(*touchable);
    if (const auto swallow = r.boolean(object, "swallowTouches", at)) widget.setSwallowTouches(*swallow);
    if (const auto z = r.integer(object, "zOrder", at)) widget.setLocalZOrder(*z);
    if (const auto opacity = r.byte(object, "opacity", at)) widget.setOpacity(*opacity);
    if (const auto color = r.color(object, "color", at)) widget.setColor(*color);
    if (const auto bright = r.boolean(object, "bright", at)) widget.setBright(*bright);
    if (const auto clipping = r.boolean(object, "clipping", at)) widget.setClippingEnabled(*clipping);
}

// Builds the entries in file order and hands each to `take`, which decides how it is attached: as
// a child, a list item or a page. An absent key does nothing. The depth raised here is what bounds
// the recursion with build.
void Builder::eachWidget(const Value& object, const char* key, const std::string& at, int depth,
                         const std::function<void(std::shared_ptr<Widget>)>& take) const {
    const Value* list = r.array(object, key, at);
    if (!list) return;
    for (const Value& entry : list->GetArray()) {
        if (auto child = build(entry, at, depth + 1)) take(std::move(child));
    }
}

void Builder::addChildren(Widget& widget, const Value& object, const std::string& at, int depth) const {
    eachWidget(object, "children", at, depth, [&widget](auto child) { widget.addChild(std::move(child)); });
}

// ---- 3. The file and the root -------------------------------------------------------------------

const Keys kRootKeys = [] {
    // The root is built as a Panel, so it takes a Panel's keys and two more. This runs during
    // static initialisation and reads kCommonKeys and kPanelKeys, so those have to stay defined
    // earlier in this file.
    Keys keys = keysOf(Kind::Panel);
    keys.insert(keys.end(), {"format", "atlases"});
    return keys;
}();

}  // namespace

// Reads the whole file and leaves the rest to loadFromText, with the asset name as label for
// messages. Binary mode keeps the bytes unchanged, so the position given in a parse error matches
// the file.
std::shared_ptr<Panel> LayoutLoader::load(const std::string& name) {
    const std::string file = Assets::path(name);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log("LayoutLoader: cannot open the layout \"%s\" (file %s); is it in the assets folder?",
            name.c_str(), file.c_str());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadFromText(text.str(), name);
}

// Text that is not JSON, not an object or of another format gives null and a log line. Problems
// further in, such as an unknown key or an entry that is no object, bring a warning and the rest
// is still built. `json` need not end in a zero byte, as its length goes to the parser.
std::shared_ptr<Panel> LayoutLoader::loadFromText(std::string_view json, const std::string& what) {
    rapidjson::Document document;
    // Iterative, so that deep nesting cannot exhaust the stack while parsing either.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError()) {
        log("LayoutLoader: %s is not JSON: %s at byte %zu", what.c_str(),
            rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return nullptr;
    }
    if (!document.IsObject()) {
        log("LayoutLoader: %s: the layout should be a JSON object", what.c_str());
        return nullptr;
    }
    // Checked ahead of the atlases, so that a refused file leaves the sprite frame cache
    // untouched.
    const auto format = document.FindMember("format");
    if (format == document.MemberEnd() || !format->value.IsString() ||
        std::string_view(format->value.GetString()) != kFormat) {
        log("LayoutLoader: %s: \"format\" should be \"%s\"", what.c_str(), kFormat);
        return nullptr;
    }

    const LayoutReader reader(what);
    const std::string at = "root";
    reader.reportUnknownKeys(document, kRootKeys, at);
    if (const auto type = reader.string(document, "type", at); type && *type != "Panel") {
        reader.warn(at, "the root is always a Panel; \"type\" ignored");
    }
    // Atlases come before the widgets because a picture given as "frame" is looked up in the cache
    // when it is loaded, not when it is drawn; with its atlas added later it would stay empty.
    if (const Value* atlases = reader.array(document, "atlases", at)) {
        for (const Value& atlas : atlases->GetArray()) {
            if (atlas.IsString()) {
                SpriteFrameCache::instance().addAtlas(atlas.GetString());  // logs its own failures
            } else {
                reader.warn(at, "\"atlases\" should hold names; one skipped");
            }
        }
    }

    const Builder builder(reader);
    auto root = Panel::create();
    // A default, set before applyCommon so that a "size" key can replace it.
    root->setContentSize(Director::instance().displayConfig().designSize);
    builder.applyPanel(*root, document, at);
    builder.applyCommon(*root, Kind::Panel, document, at);
    // The root does not pass through build, so the same steps are done here in the same order,
    // with 0 as its level.
    builder.addChildren(*root, document, at, 0);
    return root;
}

}  // namespace engine::ui
