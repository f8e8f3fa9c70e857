/*
 * Turns JSON layout files into node trees and into timeline data. Building starts by parsing the
 * file; the tree builder then picks a row of the node type table for each JSON object, creates the
 * node, runs the property setters of the matching tables and recurses into the children. An
 * include goes back to the file-level function, so one tree may span several files. Timelines come
 * from the same parsed file and are kept in a cache by layout name. Bad input is logged with file
 * and node path, and the load goes on with defaults or a plain node. The timeline cache and the
 * list of files being built are shared statics without a lock, so loads must run one at a time.
 */
#include "engine/layout/LayoutLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <type_traits>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/base/SaturatingCast.h"
#include "engine/json/JsonText.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentName.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

// Layout files may hold comments and trailing commas, which RapidJSON refuses by default.
// parseJsonDocument adds the iterative flag to these.
constexpr unsigned kParseFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;
// Includes deeper than this are taken for a cycle.
constexpr int kMaxIncludeDepth = 16;

// Keyed by the layout name as the caller spelled it, not by the file name it maps to. std::less<>
// lets a string_view be looked up without building a string. The data is const because one entry
// is shared by whoever asked for that name.
std::map<std::string, std::shared_ptr<const TimelineData>, std::less<>>& timelineCache() {
    static std::map<std::string, std::shared_ptr<const TimelineData>, std::less<>> cache;
    return cache;
}

/// Reads typed values and reports bad ones as "<file>: <node path>: <problem>".
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    // `where` is empty for a root node that has no name, and for problems of the file as a whole;
    // both print as "(root)".
    void problem(std::string_view where, std::string_view message) const {
        logError("Layout " + file_ + ": " + std::string(where.empty() ? "(root)" : where) + ": " +
                 std::string(message));
    }

    // On a wrong type `out` is left as it was. Callers rely on that: they set a default first and
    // may ignore the result, as the outline and the names of nodes do.
    bool number(const Json& value, std::string_view where, std::string_view key, float& out) const {
        if (value.IsNumber()) {
            out = saturatingFloat(value.GetDouble());
            return true;
        }
        problem(where, "'" + std::string(key) + "' must be a number");
        return false;
    }
    /// A number truncated and clamped to int (tags, z-orders, frames).
    bool integer(const Json& value, std::string_view where, std::string_view key, int& out) const {
        if (value.IsNumber()) {
            out = saturatingInt(value.GetDouble());
            return true;
        }
        problem(where, "'" + std::string(key) + "' must be a number");
        return false;
    }
    bool boolean(const Json& value, std::string_view where, std::string_view key, bool& out) const {
        if (value.IsBool()) {
            out = value.GetBool();
            return true;
        }
        problem(where, "'" + std::string(key) + "' must be true or false");
        return false;
    }
    bool string(const Json& value, std::string_view where, std::string_view key, std::string& out) const {
        if (value.IsString()) {
            out.assign(value.GetString(), value.GetStringLength());
            return true;
        }
        problem(where, "'" + std::string(key) + "' must be a string");
        return false;
    }
    /// Fills `count` numbers from an array of exactly that length.
    bool numbers(const Json& value, std::string_view where, std::string_view key, float* out, unsigned count) const {
        // Success is returned from inside the loop, after the last element, so `count` must be at
        // least 1. A failure halfway leaves the earlier elements written: [1, "x"] stores 1 and
        // then fails. Callers therefore read into a local array, or drop the target when this
        // returns false.
        if (value.IsArray() && value.Size() == count) {
            for (unsigned index = 0; index < count; ++index) {
                if (!value[index].IsNumber()) break;
                out[index] = saturatingFloat(value[index].GetDouble());
                if (index + 1 == count) return true;
            }
        }
        problem(where, "'" + std::string(key) + "' must be an array of " + std::to_string(count) + " numbers");
        return false;
    }
    bool vec2(const Json& value, std::string_view where, std::string_view key, Vec2& out) const {
        float pair[2];
        if (!numbers(value, where, key, pair, 2)) return false;
        out = Vec2{pair[0], pair[1]};
        return true;
    }
    bool size(const Json& value, std::string_view where, std::string_view key, Size& out) const {
        float pair[2];
        if (!numbers(value, where, key, pair, 2)) return false;
        // Negative sides become 0, so [-5, 20] is read as 0 by 20 without a message.
        out = Size{std::max(0.0f, pair[0]), std::max(0.0f, pair[1])};
        return true;
    }
    // Channels are written as 0 to 255, not 0 to 1, and each goes through byte(): [300, 127.5, -4]
    // gives 255, 128, 0.
    bool color3(const Json& value, std::string_view where, std::string_view key, Color3B& out) const {
        float channels[3];
        if (!numbers(value, where, key, channels, 3)) return false;
        out = Color3B{byte(channels[0]), byte(channels[1]), byte(channels[2])};
        return true;
    }
    bool color4(const Json& value, std::string_view where, std::string_view key, Color4B& out) const {
        float channels[4];
        if (!numbers(value, where, key, channels, 4)) return false;
        out = Color4B{byte(channels[0]), byte(channels[1]), byte(channels[2]), byte(channels[3])};
        return true;
    }
    // Clamping comes before rounding, so the rounded number fits the byte and the cast cannot
    // wrap.
    static std::uint8_t byte(float value) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
    }

private:
    std::string file_;
};

// Made on the stack for one node and passed to each of its setters. It only refers to the reader,
// so a setter must not keep it beyond the call.
struct BuildContext {
    const Reader& reader;
    std::string path;
};

using Setter = void (*)(Node& node, const Json& value, const BuildContext& context, std::string_view key);

// `key` reaches FindMember through data(), which reads up to a terminating zero. It must therefore
// be a whole string literal; a view cut out of a longer string would look up a different member.
struct Property {
    std::string_view key;
    Setter set;
};

/// Reads a value of one of the types layouts set (problems are reported by the reader).
bool readValue(const BuildContext& context, const Json& value, std::string_view key, float& out) {
    return context.reader.number(value, context.path, key, out);
}
/// Tags, z-orders and lengths: a number, truncated.
bool readValue(const BuildContext& context, const Json& value, std::string_view key, int& out) {
    return context.reader.integer(value, context.path, key, out);
}
/// Opacities: a number clamped to 0..255.
bool readValue(const BuildContext& context, const Json& value, std::string_view key, std::uint8_t& out) {
    float number = 0;
    if (!context.reader.number(value, context.path, key, number)) return false;
    out = Reader::byte(number);
    return true;
}
bool readValue(const BuildContext& context, const Json& value, std::string_view key, bool& out) {
    return context.reader.boolean(value, context.path, key, out);
}
bool readValue(const BuildContext& context, const Json& value, std::string_view key, std::string& out) {
    return context.reader.string(value, context.path, key, out);
}
bool readValue(const BuildContext& context, const Json& value, std::string_view key, Vec2& out) {
    return context.reader.vec2(value, context.path, key, out);
}
bool readValue(const BuildContext& context, const Json& value, std::string_view key, Size& out) {
    return context.reader.size(value, context.path, key, out);
}
bool readValue(const BuildContext& context, const Json& value, std::string_view key, Color3B& out) {
    return context.reader.color3(value, context.path, key, out);
}
bool readValue(const BuildContext& context, const Json& value, std::string_view key, Color4B& out) {
    return context.reader.color4(value, context.path, key, out);
}

// Takes a setter's member pointer apart into its class and its parameter type without const and
// reference, so `const std::string&` yields a std::string that can be filled. Only setters that
// return void and take one parameter match; others do not compile. For an inherited setter the
// class is the base that declares it.
template <class> struct SetterTraits;
template <class T, class Value> struct SetterTraits<void (T::*)(Value)> {
    using Target = T;
    using Argument = std::remove_cvref_t<Value>;
};

/// A property that reads the argument of one setter, such as `setValue<&Text::setFontSize>`,
/// and calls it on the node.
template <auto Method> void setValue(Node& node, const Json& value, const BuildContext& context, std::string_view key) {
    using Traits = SetterTraits<decltype(Method)>;
    // The value type of the setter selects the readValue overload. The setter runs only after a
    // successful read, so a bad value leaves the node's earlier state alone. The cast is
    // unchecked: a property may stand only in a table used for nodes derived from the setter's
    // class.
    typename Traits::Argument argument{};
    if (readValue(context, value, key, argument))
        (static_cast<typename Traits::Target&>(node).*Method)(std::move(argument));
}

// --- common properties --------------------------------------------------------

const Property kNodeProperties[] = {
    {"tag", setValue<&Node::setTag>},
    {"position",
     [](Node& node, const Json& value, const BuildContext& context, std::string_view key) {
         Vec2 position;
         if (context.reader.vec2(value, context.path, key, position)) node.setPosition(position);
     }},
    {"anchor", setValue<&Node::setAnchorPoint>},
    {"scale",
     [](Node& node, const Json& value, const BuildContext& context, std::string_view key) {
         // Two forms are accepted: 2 scales both axes alike, [2, 0.5] gives x and y separately.
         // Any other value is reported by vec2 as not being an array of 2 numbers.
         if (value.IsNumber()) {
             node.setScale(saturatingFloat(value.GetDouble()));
             return;
         }
         Vec2 scale;
         if (context.reader.vec2(value, context.path, key, scale)) node.setScale(scale.x, scale.y);
     }},
    {"rotation", setValue<&Node::setRotation>},
    {"z", setValue<&Node::setLocalZOrder>},
    {"visible", setValue<&Node::setVisible>},
    {"opacity", setValue<&Node::setOpacity>},
    {"color", setValue<&Node::setColor>},
    {"cascadeOpacity", setValue<&Node::setCascadeOpacityEnabled>},
    {"cascadeColor", setValue<&Node::setCascadeColorEnabled>},
    {"fill", setValue<&Node::setFillColor>},
    {"cornerRadius",
     [](Node& node, const Json& value, const BuildContext& context, std::string_view key) {
         float radius = 0;
         if (context.reader.number(value, context.path, key, radius)) node.setFillCornerRadius(std::max(0.0f, radius));
     }},
    {"clipping", setValue<&Node::setClippingEnabled>},
};

// Consulted only for types whose `widget` flag is set, because these setters cast the node to a
// widget class without a check. A new row in the type table may set that flag only if its class
// derives from Widget.
const Property kWidgetProperties[] = {
    {"touchEnabled", setValue<&Widget::setTouchEnabled>},
    {"swallowTouches", setValue<&Widget::setSwallowTouches>},
    {"enabled", setValue<&Widget::setEnabled>},
    {"bright", setValue<&Widget::setBright>},
};

// --- per type -------------------------------------------------------------------

const Property kSpriteProperties[] = {{"texture", setValue<&Sprite::setTexture>}};
const Property kImageViewProperties[] = {{"texture", setValue<&ImageView::loadTexture>}};

// Missing or bad members keep their defaults, opaque black and size 1, so an empty object still
// turns the outline on with those values. Only a value that is not an object leaves the text
// without a call. Serves both Text nodes and, through the text table, button titles, which is why
// the node is cast to Text here.
void setTextOutline(Node& node, const Json& value, const BuildContext& context, std::string_view key) {
    if (!value.IsObject()) {
        context.reader.problem(context.path, "'" + std::string(key) + "' must be an object");
        return;
    }
    Color4B color{0, 0, 0, 255};
    int size = 1;
    if (auto found = value.FindMember("color"); found != value.MemberEnd()) {
        context.reader.color4(found->value, context.path, "outline.color", color);
    }
    if (auto found = value.FindMember("size"); found != value.MemberEnd()) {
        context.reader.integer(found->value, context.path, "outline.size", size);
    }
    static_cast<Text&>(node).enableOutline(color, size);
}

template <class Enum> struct Choice {
    std::string_view name;
    Enum value;
};

// Names are compared exactly, including case. A value of another type and an unknown name end in
// the same message, which lists the choices from the table: 'hAlign' must be one of left, center,
// right. `out` changes only on a match.
template <class Enum, std::size_t N>
bool choose(const Json& value, const BuildContext& context, std::string_view key, const Choice<Enum> (&choices)[N],
            Enum& out) {
    if (value.IsString()) {
        const std::string_view name(value.GetString(), value.GetStringLength());
        for (const auto& choice : choices) {
            if (choice.name == name) {
                out = choice.value;
                return true;
            }
        }
    }
    std::string names;
    for (const auto& choice : choices)
        names += (names.empty() ? "" : ", ") + std::string(choice.name);
    context.reader.problem(context.path, "'" + std::string(key) + "' must be one of " + names);
    return false;
}

/// A property that picks one of `Choices` by name and passes it to one setter.
template <auto Method, const auto& Choices>
void setChoice(Node& node, const Json& value, const BuildContext& context, std::string_view key) {
    using Traits = SetterTraits<decltype(Method)>;
    typename Traits::Argument choice{};
    if (choose(value, context, key, Choices, choice)) (static_cast<typename Traits::Target&>(node).*Method)(choice);
}

// setChoice takes these arrays as template arguments by reference, so they need static storage.
// The names are the spellings layout files use; renaming one makes existing files fail the lookup.
constexpr Choice<TextHAlignment> kHAlignments[] = {
    {"left", TextHAlignment::Left}, {"center", TextHAlignment::Center}, {"right", TextHAlignment::Right}};
constexpr Choice<TextVAlignment> kVAlignments[] = {
    {"top", TextVAlignment::Top}, {"center", TextVAlignment::Center}, {"bottom", TextVAlignment::Bottom}};
constexpr Choice<LoadingBar::Direction> kBarDirections[] = {{"leftToRight", LoadingBar::Direction::LeftToRight},
                                                            {"rightToLeft", LoadingBar::Direction::RightToLeft}};
constexpr Choice<ScrollView::Direction> kScrollDirections[] = {{"vertical", ScrollView::Direction::Vertical},
                                                               {"horizontal", ScrollView::Direction::Horizontal},
                                                               {"both", ScrollView::Direction::Both},
                                                               {"none", ScrollView::Direction::None}};

// Font and size come before the text so the glyphs are laid out once with the final font.
const Property kTextProperties[] = {
    {"font", setValue<&Text::setFontName>},
    {"fontSize", setValue<&Text::setFontSize>},
    {"lineHeight", setValue<&Text::setLineHeight>},
    {"textColor", setValue<&Text::setTextColor>},
    {"outline", setTextOutline},
    {"hAlign", setChoice<&Text::setTextHorizontalAlignment, kHAlignments>},
    {"vAlign", setChoice<&Text::setTextVerticalAlignment, kVAlignments>},
    {"areaSize", setValue<&Text::setTextAreaSize>},
    {"text", setValue<&Text::setString>},
};

// Runs the Text property table on the label inside the button, so a title understands nearly the
// same keys as a Text node and gets them in the same order, font first and string last. Problems
// are reported under the button's path, since the label has no path of its own.
void setButtonTitle(Node& node, const Json& value, const BuildContext& context, std::string_view key) {
    if (!value.IsObject()) {
        context.reader.problem(context.path, "'" + std::string(key) + "' must be an object");
        return;
    }
    auto& button = static_cast<Button&>(node);
    Text* title = button.getTitleRenderer();
    if (!title) return;
    for (const Property& property : kTextProperties) {
        // The one text property a title does not take: a title's "areaSize" is passed over without
        // a message.
        if (property.key == "areaSize") continue;
        if (auto found = value.FindMember(property.key.data()); found != value.MemberEnd()) {
            property.set(*title, found->value, context, property.key);
        }
    }
    // Inside a title, "color" means the text colour, whereas on a node it goes to Node::setColor.
    // It is applied after the table, so it wins over "textColor" when both are given.
    if (auto found = value.FindMember("color"); found != value.MemberEnd()) {
        setValue<&Text::setTextColor>(*title, found->value, context, "title.color");
    }
}

const Property kButtonProperties[] = {
    {"normal", setValue<&Button::loadTextureNormal>},
    {"pressed", setValue<&Button::loadTexturePressed>},
    {"disabled", setValue<&Button::loadTextureDisabled>},
    {"title", setButtonTitle},
};

const Property kLoadingBarProperties[] = {
    {"texture", setValue<&LoadingBar::loadTexture>},
    {"percent", setValue<&LoadingBar::setPercent>},
    {"direction", setChoice<&LoadingBar::setDirection, kBarDirections>},
};

const Property kLayoutProperties[] = {
    {"backgroundColor",
     [](Node& node, const Json& value, const BuildContext& context, std::string_view key) {
         // Naming a background colour also switches the panel to a solid fill, since this table
         // has no key for the fill type. A bad colour returns early and leaves both colour and
         // type unchanged.
         Color3B color;
         if (!context.reader.color3(value, context.path, key, color)) return;
         auto& layout = static_cast<Layout&>(node);
         layout.setBackGroundColor(color);
         layout.setBackGroundColorType(Layout::BackgroundColorType::Solid);
     }},
    {"backgroundOpacity", setValue<&Layout::setBackGroundColorOpacity>},
    {"backgroundImage", setValue<&Layout::setBackGroundImage>},
};

const Property kScrollViewProperties[] = {
    {"innerSize",
     [](Node& node, const Json& value, const BuildContext& context, std::string_view key) {
         Size size;
         if (!context.reader.size(value, context.path, key, size)) return;
         auto& view = static_cast<ScrollView&>(node);
         view.setInnerContainerSize(size);
         view.scrollToTop();
     }},
    {"direction", setChoice<&ScrollView::setDirection, kScrollDirections>},
    {"bounce", setValue<&ScrollView::setBounceEnabled>},
};

const Property kEditBoxProperties[] = {
    {"font", setValue<&EditBox::setFontName>},
    {"fontSize",
     [](Node& node, const Json& value, const BuildContext& context, std::string_view key) {
         float size = 0;
         if (!context.reader.number(value, context.path, key, size)) return;
         // One key sets the size of the typed text and of the placeholder together; the table
         // offers no separate key for the latter.
         auto& box = static_cast<EditBox&>(node);
         box.setFontSize(size);
         box.setPlaceholderFontSize(size);
     }},
    {"fontColor", setValue<&EditBox::setFontColor>},
    {"maxLength", setValue<&EditBox::setMaxLength>},
    {"placeholder", setValue<&EditBox::setPlaceHolder>},
    {"text", setValue<&EditBox::setText>},
};

// --- node types -------------------------------------------------------------------

struct NodeType {
    // Matched against "type" in the JSON and, for the root of an included file, against
    // Node::getTypeName(). The spelling must agree with both, or an include could not override the
    // properties of that type.
    std::string_view name;
    Node* (*create)(const Json& object, const BuildContext& context);
    bool widget;
    // The order of the rows is the order in which they are applied, whatever the order in the
    // file, so a property that depends on another belongs below it.
    std::span<const Property> properties;
    /// Whether "size" sets the content size (pictures then stop following their texture).
    bool takesSize;
    /// Properties inherited from the base type (a scroll view is also a layout panel).
    std::span<const Property> baseProperties = {};
};

template <class T> Node* createPlain(const Json&, const BuildContext&) { return T::create(); }

// The background is an argument of create, so it is read here and not through a property table,
// and "background" is listed among the structural keys to keep it from being reported as unknown.
// The box starts with an empty size; "size" is applied later with the other properties.
Node* createEditBox(const Json& object, const BuildContext& context) {
    std::string background;
    if (auto found = object.FindMember("background"); found != object.MemberEnd()) {
        context.reader.string(found->value, context.path, "background", background);
    }
    return EditBox::create(Size{}, background);
}

// "file" names the particle file here, while an Include uses the same key for a layout. Its
// absence is reported, but creation still goes ahead so that the rest of the tree loads.
Node* createParticles(const Json& object, const BuildContext& context) {
    std::string file;
    if (auto found = object.FindMember("file"); found != object.MemberEnd()) {
        context.reader.string(found->value, context.path, "file", file);
    } else {
        context.reader.problem(context.path, "ParticleSystem without 'file'");
    }
    return ParticleSystem::create(file);
}

// The plain Node row must stay first: build() falls back to index 0 for unknown types. Text is the
// one type that does not take "size"; the key is passed over there, and "areaSize" sets its box
// instead. "Include" has no row because build() handles it before the lookup.
const NodeType kNodeTypes[] = {
    {"Node", createPlain<Node>, false, {}, true},
    {"Widget", createPlain<Widget>, true, {}, true},
    {"Sprite", createPlain<Sprite>, false, kSpriteProperties, true},
    {"ImageView", createPlain<ImageView>, true, kImageViewProperties, true},
    {"Button", createPlain<Button>, true, kButtonProperties, true},
    {"Text", createPlain<Text>, true, kTextProperties, false},
    {"LoadingBar", createPlain<LoadingBar>, true, kLoadingBarProperties, true},
    {"Layout", createPlain<Layout>, true, kLayoutProperties, true},
    {"ScrollView", createPlain<ScrollView>, true, kScrollViewProperties, true, kLayoutProperties},
    {"EditBox", createEditBox, true, kEditBoxProperties, true},
    {"ParticleSystem", createParticles, false, {}, true},
};

// Keys handled outside the property tables.
constexpr std::string_view kStructuralKeys[] = {"type", "name", "size", "children", "file", "background"};

const Property* findProperty(std::span<const Property> table, std::string_view key) {
    for (const Property& property : table) {
        if (property.key == key) return &property;
    }
    return nullptr;
}

// Owns the memory of each value inside `json`, so references and iterators taken from it are valid
// only while this object lives. `ok` is set last, once the content is known to be an object.
struct Document {
    rapidjson::Document json;
    bool ok = false;
};

/// Reads and parses a layout file; logs and returns !ok when it cannot.
Document parse(const std::string& file) {
    Document document;
    const std::string text = FileUtils::getInstance().getStringFromFile(file);
    if (text.empty()) {
        logError("Layout " + file + ": file is missing or empty");
        return document;
    }
    std::string error;
    if (!parseJsonDocument<kParseFlags>(text, document.json, error)) {
        logError("Layout " + file + ": not valid JSON: " + error);
        return document;
    }
    // The callers go straight to FindMember, which RapidJSON allows only on an object, so a file
    // holding an array or a bare value has to be turned away here.
    if (!document.json.IsObject()) {
        logError("Layout " + file + ": the file must hold a JSON object");
        return document;
    }
    document.ok = true;
    return document;
}

// One builder serves one file. `depth_` counts the includes above that file, not the nesting of
// nodes, and the reader is only referenced, so it must outlive the builder.
class TreeBuilder {
public:
    TreeBuilder(const Reader& reader, int depth) : reader_(reader), depth_(depth) {}

    Node* build(const Json& object, const std::string& parentPath);

private:
    void applyProperties(Node& node, const NodeType& type, const Json& object, const BuildContext& context);
    Node* include(const Json& object, const BuildContext& context);

    const Reader& reader_;
    int depth_;
};

// Declared ahead because the two call each other: include() loads another file through this
// function, which in turn sets up a new TreeBuilder.
Node* createNodeFromFile(std::string_view name, int depth);

// The files whose trees are being built, outermost first. A layout that includes
// one of them would include itself again at every level (a file that includes
// itself twice grows as 2^depth), so such an include is refused at once.
std::vector<std::string>& filesBeingBuilt() {
    static std::vector<std::string> files;
    return files;
}

// Compares file names and not layout names, so two spellings that map to the same file are
// recognised as one.
bool isBeingBuilt(std::string_view name) {
    const std::string file = LayoutLoader::fileNameFor(name);
    const auto& files = filesBeingBuilt();
    return std::find(files.begin(), files.end(), file) != files.end();
}

// Each refusal returns a plain node, not null. The including object's own properties and children
// are then still applied to that node, and the rest of the layout keeps its shape.
Node* TreeBuilder::include(const Json& object, const BuildContext& context) {
    std::string file;
    auto found = object.FindMember("file");
    if (found == object.MemberEnd() || !reader_.string(found->value, context.path, "file", file)) {
        reader_.problem(context.path, "Include without a 'file' string");
        return Node::create();
    }
    if (isBeingBuilt(file)) {
        reader_.problem(context.path, "includes a layout that includes it (a cycle): " + file);
        return Node::create();
    }
    // The cycle check does not bound a long chain of different files; this does. The outermost
    // file has depth 0, so a file at depth 16 is still built, and an include found inside it would
    // be 17 and is refused.
    if (depth_ + 1 > kMaxIncludeDepth) {
        reader_.problem(context.path, "includes nested too deeply: " + file);
        return Node::create();
    }
    return createNodeFromFile(file, depth_ + 1);
}

// Creates the node, applies its properties and only then builds its children by recursion. Each
// level of children costs two JSON levels, the array and the object, so within one file the
// parser's limit of 200 allows at most 99 levels below the root. Null is returned only for a value
// that is not an object; the children loop skips it, and at the root createNodeFromFile puts a
// plain node in its place.
Node* TreeBuilder::build(const Json& object, const std::string& parentPath) {
    if (!object.IsObject()) {
        reader_.problem(parentPath, "a node must be a JSON object");
        return nullptr;
    }
    std::string name;
    // The name is read before the path exists, so a bad name is reported under the parent's path.
    if (auto found = object.FindMember("name"); found != object.MemberEnd()) {
        reader_.string(found->value, parentPath, "name", name);
    }
    // A child "ok" of a root "menu" gets the path "menu/ok"; under an unnamed root it is just
    // "ok".
    BuildContext context{reader_, parentPath.empty() ? name : parentPath + "/" + name};

    std::string typeName = "Node";
    if (auto found = object.FindMember("type"); found != object.MemberEnd()) {
        reader_.string(found->value, context.path, "type", typeName);
    }
    const bool isInclude = typeName == "Include";
    const NodeType* type = &kNodeTypes[0];
    if (!isInclude) {
        auto known = std::find_if(std::begin(kNodeTypes), std::end(kNodeTypes),
                                  [&](const NodeType& candidate) { return candidate.name == typeName; });
        if (known == std::end(kNodeTypes)) {
            // With the plain Node row in use, keys meant for the misspelled type are then reported
            // one by one as unknown properties for Node.
            reader_.problem(context.path, "unknown node type '" + typeName + "', loaded as a plain Node");
        } else {
            type = &*known;
        }
    }
    Node* node = isInclude ? include(object, context) : type->create(object, context);
    if (!node) node = Node::create();
    if (isInclude) {
        // The included root keeps its own type; its properties may be overridden here.
        auto byName = std::find_if(std::begin(kNodeTypes), std::end(kNodeTypes),
                                   [&](const NodeType& candidate) { return candidate.name == node->getTypeName(); });
        // If the root's type name has no row, the plain Node row stays in use and only the common
        // properties can be overridden.
        if (byName != std::end(kNodeTypes)) type = &*byName;
    }
    // An Include without a name keeps the name that the included file gave its root. Other nodes
    // are named even when the name is empty.
    if (!name.empty() || !isInclude) node->setName(name);
    // For an include this is a second round: the included file has already applied its own
    // properties to this node, so the values given here replace them. Keys left out here keep what
    // the included file set.
    applyProperties(*node, *type, object, context);

    if (auto found = object.FindMember("children"); found != object.MemberEnd()) {
        if (!found->value.IsArray()) {
            reader_.problem(context.path, "'children' must be an array");
        } else {
            for (const Json& child : found->value.GetArray()) {
                // The child's "z" was applied while it was built, so its order is read back and
                // handed to addChild. For an include these children are added to those the
                // included file brought along.
                if (Node* built = build(child, context.path)) node->addChild(built, built->getLocalZOrder());
            }
        }
    }
    return node;
}

// Works in three passes: the type's tables in table order, then the common and widget properties
// in the order the file lists them, and the explicit size last. The second pass also reports keys
// that nothing knows.
void TreeBuilder::applyProperties(Node& node, const NodeType& type, const Json& object, const BuildContext& context) {
    // Type properties first, in table order (textures before an explicit size, fonts before text).
    for (std::span<const Property> table : {type.baseProperties, type.properties}) {
        for (const Property& property : table) {
            if (auto found = object.FindMember(property.key.data()); found != object.MemberEnd()) {
                property.set(node, found->value, context, property.key);
            }
        }
    }
    for (const auto& member : object.GetObject()) {
        const std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (const Property* property = findProperty(kNodeProperties, key)) {
            property->set(node, member.value, context, key);
        } else if (type.widget && findProperty(kWidgetProperties, key)) {
            // Keys of the type's own tables were applied in the first pass; the next branch only
            // recognises them, together with the structural keys, so that they are not reported.
            // Common keys are tested first, so a type table must not reuse one of their names, or
            // both setters would run.
            findProperty(kWidgetProperties, key)->set(node, member.value, context, key);
        } else if (!findProperty(type.properties, key) && !findProperty(type.baseProperties, key) &&
                   std::find(std::begin(kStructuralKeys), std::end(kStructuralKeys), key) ==
                       std::end(kStructuralKeys)) {
            reader_.problem(context.path, "unknown property '" + std::string(key) + "' for " + std::string(type.name));
        }
    }
    if (auto found = object.FindMember("size"); found != object.MemberEnd() && type.takesSize) {
        Size size;
        if (!reader_.size(found->value, context.path, "size", size)) return;
        // Pictures and buttons are told to stop adapting to their texture before the size is set,
        // so the size from the file is the one that stands.
        if (auto* image = dynamic_cast<ImageView*>(&node)) image->ignoreContentAdaptWithSize(false);
        if (auto* button = dynamic_cast<Button*>(&node)) button->ignoreContentAdaptWithSize(false);
        node.setContentSize(size);
    }
}

// --- timelines --------------------------------------------------------------------

struct TrackProperty {
    std::string_view name;
    TimelineProperty property;
};

constexpr TrackProperty kTrackProperties[] = {
    {"position", TimelineProperty::Position}, {"scale", TimelineProperty::Scale},
    {"rotation", TimelineProperty::Rotation}, {"opacity", TimelineProperty::Opacity},
    {"visible", TimelineProperty::Visible},   {"color", TimelineProperty::Color},
    {"texture", TimelineProperty::Texture},
};

// Fills the slots of `values` that the property uses: two for position and scale, one for
// rotation, opacity and visible, three for colour. A single scale number goes to both axes, so 2
// is stored as 2, 2, 0. On false the problem has been reported and the key may be half filled, so
// the caller must drop it.
bool readKeyValue(const Reader& reader, const std::string& where, TimelineProperty property, const Json& value,
                  Keyframe& key) {
    switch (property) {
    case TimelineProperty::Position:
        return reader.numbers(value, where, "value", key.values.data(), 2);
    case TimelineProperty::Scale:
        if (value.IsNumber()) {
            const float number = saturatingFloat(value.GetDouble());
            key.values = {number, number, 0};
            return true;
        }
        return reader.numbers(value, where, "value", key.values.data(), 2);
    case TimelineProperty::Rotation:
    case TimelineProperty::Opacity:
        return reader.number(value, where, "value", key.values[0]);
    case TimelineProperty::Visible: {
        bool visible = true;
        if (!reader.boolean(value, where, "value", visible)) return false;
        // Visibility is stored as 1 or 0. It has no values in between, so tweening is switched
        // off, as it is for textures.
        key.values[0] = visible ? 1.0f : 0.0f;
        key.tween = false;
        return true;
    }
    case TimelineProperty::Color:
        return reader.numbers(value, where, "value", key.values.data(), 3);
    case TimelineProperty::Texture:
        key.tween = false;
        return reader.string(value, where, "value", key.texture);
    }
    return false;
}

// A faulty track is dropped as a whole, a faulty key frame only by itself. What reaches
// `data.tracks` has at least one key frame and is sorted by frame; readTimeline takes the last key
// of each track without checking and depends on both.
void readTrack(const Reader& reader, const Json& object, TimelineData& data) {
    if (!object.IsObject()) {
        reader.problem("timeline", "a track must be a JSON object");
        return;
    }
    TimelineTrack track;
    std::string propertyName;
    if (auto found = object.FindMember("node"); found != object.MemberEnd()) {
        reader.string(found->value, "timeline", "node", track.nodePath);
    }
    const std::string where = "timeline track '" + track.nodePath + "'";
    auto property = object.FindMember("property");
    if (property == object.MemberEnd() || !reader.string(property->value, where, "property", propertyName)) {
        reader.problem(where, "track without a 'property'");
        return;
    }
    auto known = std::find_if(std::begin(kTrackProperties), std::end(kTrackProperties),
                              [&](const TrackProperty& candidate) { return candidate.name == propertyName; });
    if (known == std::end(kTrackProperties)) {
        reader.problem(where, "unknown timeline property '" + propertyName + "'");
        return;
    }
    track.property = known->property;
    auto frames = object.FindMember("frames");
    if (frames == object.MemberEnd() || !frames->value.IsArray()) {
        reader.problem(where, "'frames' must be an array");
        return;
    }
    for (const Json& frame : frames->value.GetArray()) {
        if (!frame.IsObject()) {
            reader.problem(where, "a key frame must be a JSON object");
            continue;
        }
        Keyframe key;
        int number = 0;
        auto at = frame.FindMember("frame");
        auto value = frame.FindMember("value");
        if (at == frame.MemberEnd() || value == frame.MemberEnd() ||
            !reader.integer(at->value, where, "frame", number)) {
            reader.problem(where, "a key frame needs 'frame' and 'value'");
            continue;
        }
        // Negative frames move to 0, so keys at -5 and 0 end up on the same frame.
        key.frame = std::max(0, number);
        if (!readKeyValue(reader, where, track.property, value->value, key)) continue;
        if (auto tween = frame.FindMember("tween"); tween != frame.MemberEnd()) {
            bool enabled = true;
            // The file can only switch tweening off: "tween": true has no effect on a visibility
            // or texture key, where readKeyValue has already cleared it.
            if (reader.boolean(tween->value, where, "tween", enabled)) key.tween = key.tween && enabled;
        }
        track.keyframes.push_back(std::move(key));
    }
    // The sort is stable, so keys on the same frame keep their order in the file: 10 (a), 0, 10
    // (b) becomes 0, 10 (a), 10 (b).
    std::stable_sort(track.keyframes.begin(), track.keyframes.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
    if (!track.keyframes.empty()) data.tracks.push_back(std::move(track));
}

// Does not return null. Without a root, when the file could not be read, the result holds the
// layout name and no tracks or animations. Bad tracks and animations are reported and left out,
// while the others are kept.
std::shared_ptr<const TimelineData> readTimeline(const Reader& reader, const Json* root, std::string_view name) {
    auto data = std::make_shared<TimelineData>();
    data->layoutName = std::string(name);
    if (!root) return data;
    int lastKey = 0;
    if (auto tracks = root->FindMember("timeline"); tracks != root->MemberEnd()) {
        if (!tracks->value.IsArray()) {
            reader.problem("timeline", "'timeline' must be an array");
        } else {
            for (const Json& track : tracks->value.GetArray())
                readTrack(reader, track, *data);
        }
    }
    for (const TimelineTrack& track : data->tracks)
        lastKey = std::max(lastKey, track.keyframes.back().frame);
    if (auto animations = root->FindMember("animations"); animations != root->MemberEnd()) {
        if (!animations->value.IsArray()) {
            reader.problem("animations", "'animations' must be an array");
        } else {
            for (const Json& entry : animations->value.GetArray()) {
                AnimationInfo info;
                int start = 0, end = 0;
                // RapidJSON allows FindMember only on objects and operator[] only for members that
                // exist. Hence the guard here, and the order of the tests below: object, name,
                // presence of both frames, and only then their values.
                auto nameMember = entry.IsObject() ? entry.FindMember("name") : Json::ConstMemberIterator();
                if (!entry.IsObject() || nameMember == entry.MemberEnd() ||
                    !reader.string(nameMember->value, "animations", "name", info.name) || !entry.HasMember("start") ||
                    !entry.HasMember("end") ||
                    !reader.integer(entry["start"], "animation '" + info.name + "'", "start", start) ||
                    !reader.integer(entry["end"], "animation '" + info.name + "'", "end", end)) {
                    reader.problem("animations", "an animation needs 'name', 'start' and 'end'");
                    continue;
                }
                // Keeps 0 <= start <= end: -3 to -10 becomes 0 to 0, and 30 to 10 becomes 30 to
                // 30.
                info.startFrame = std::max(0, start);
                info.endFrame = std::max(info.startFrame, end);
                lastKey = std::max(lastKey, info.endFrame);
                data->animations.push_back(std::move(info));
            }
        }
    }
    // By default the timeline lasts until the last frame that a track or an animation uses: keys
    // up to 40 and an animation ending at 60 give 60. A readable "duration" replaces that even
    // when it is shorter; a bad one leaves the derived value.
    data->duration = lastKey;
    if (auto duration = root->FindMember("duration"); duration != root->MemberEnd()) {
        int frames = 0;
        if (reader.integer(duration->value, "duration", "duration", frames)) data->duration = std::max(0, frames);
    }
    return data;
}

void cacheTimeline(std::string_view name, std::shared_ptr<const TimelineData> data) {
    timelineCache().insert_or_assign(std::string(name), std::move(data));
}

// The step shared by the outermost layout and each include. The result is not null: a file that
// cannot be parsed, or has no usable root, yields a plain node.
Node* createNodeFromFile(std::string_view name, int depth) {
    const Reader reader(LayoutLoader::fileNameFor(name));
    // Entered before parsing and removed after the tree is finished, so includes met in between
    // can see this file. The push and the pop below must stay paired on each way through; a
    // leftover entry would make later includes of the file look like a cycle.
    filesBeingBuilt().push_back(reader.file());
    Document document = parse(reader.file());
    Node* root = nullptr;
    if (document.ok) {
        auto found = document.json.FindMember("root");
        if (found == document.json.MemberEnd()) {
            reader.problem("", "no 'root' node");
        } else {
            root = TreeBuilder(reader, depth).build(found->value, "");
        }
        // The timeline comes from the same parse, so the usual createNode + createTimeline pair reads the file once.
        if (!timelineCache().contains(name)) cacheTimeline(name, readTimeline(reader, &document.json, name));
    }
    filesBeingBuilt().pop_back();
    if (!root) root = Node::create();
    // Set for included files as well, so the root of an included tree carries the name of its own
    // layout and not that of the file including it.
    root->setLayoutName(std::string(name));
    return root;
}

} // namespace

std::string LayoutLoader::fileNameFor(std::string_view name) { return jsonFileForContentName(name); }

Node* LayoutLoader::createNode(std::string_view name) { return createNodeFromFile(name, 0); }

// A cached name is answered without touching the file. Otherwise the file is parsed for its
// timeline alone and no nodes are built. A file that cannot be read gives an empty timeline, not
// null, and is tried and reported again on the next call.
std::shared_ptr<const TimelineData> LayoutLoader::loadTimelineData(std::string_view name) {
    auto& cache = timelineCache();
    if (auto found = cache.find(name); found != cache.end()) return found->second;
    const Reader reader(fileNameFor(name));
    Document document = parse(reader.file());
    auto data = readTimeline(reader, document.ok ? &document.json : nullptr, name);
    // A missing or broken file is not remembered: the downloaded package may bring it later.
    if (document.ok) cacheTimeline(name, data);
    return data;
}

Timeline* LayoutLoader::createTimeline(std::string_view name) { return Timeline::create(loadTimelineData(name)); }

// Only drops the cache's own references: data already handed out lives on with its holders. The
// next load of a name reads its file again, which is how changed files take effect.
void LayoutLoader::clearCache() { timelineCache().clear(); }

} // namespace engine
