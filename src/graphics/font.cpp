// The per-font glyph cache and the two ways of making a font.
#include "graphics/font.h"

#include "graphics/default_font.h"

namespace tovrak {

namespace {

// Characters no font draws as themselves: they show the box rather than nothing. U+FFFD,
// which also stands for bytes that are not UTF-8, is the box itself.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD;
}

} // namespace

Font::Font(std::unique_ptr<GlyphSource> source, const FontMetrics &metrics, bool isDefault)
    : source_(std::move(source)), metrics_(metrics), isDefault_(isDefault) {}

// The attachment may hold textures of a subsystem that needs the glyphs gone last.
Font::~Font() {
    attachment_.reset();
}

int Font::maxDefaultScale() {
    return kMaxSize / (default_font::kAscent + default_font::kDescent);
}

Font *Font::createDefault(int scale) {
    if (scale < 1 || scale > maxDefaultScale()) return nullptr;
    FontMetrics m;
    m.ascent = default_font::kAscent * scale;
    m.descent = default_font::kDescent * scale;
    m.height = m.ascent + m.descent;
    m.lineSkip = default_font::kLineSkip * scale;
    return new Font(MakeDefaultGlyphSource(scale), m, true);
}

Font *Font::sharedDefault(int scale) {
    // A plain array, never destroyed: the fonts stay reachable until the process ends.
    static Font *fonts[kMaxSize + 1];
    if (scale < 1 || scale > maxDefaultScale()) return nullptr;
    Font *&font = fonts[scale];
    if (!font) font = createDefault(scale);
    return font;
}

Font *Font::createTrueType(std::vector<uint8_t> bytes, int size) {
    if (size < kMinSize || size > kMaxSize) return nullptr;
    FontMetrics m;
    std::unique_ptr<GlyphSource> source = MakeTrueTypeGlyphSource(std::move(bytes), size, m);
    if (!source) return nullptr;
    return new Font(std::move(source), m, false);
}

Glyph &Font::add(Glyph glyph) {
    glyph.id = int(glyphs_.size());
    glyphs_.push_back(std::move(glyph));
    return glyphs_.back();
}

const Glyph &Font::glyph(char32_t c) {
    auto found = byCharacter_.find(c);
    if (found != byCharacter_.end()) return *found->second;
    Glyph rendered;
    if (!IsControl(c) && source_->render(c, rendered)) {
        const Glyph *result = &add(std::move(rendered));
        byCharacter_.emplace(c, result);
        return *result;
    }
    // Missing characters are not remembered one by one: text of random code points must not
    // grow the cache past the glyphs the font has.
    if (!box_) {
        Glyph box;
        source_->renderBox(box);
        box_ = &add(std::move(box));
    }
    return *box_;
}

} // namespace tovrak
