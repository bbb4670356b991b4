// The per-font glyph cache and the two ways of making a font.
#include "graphics/font.h"

#include "graphics/default_font.h"

#include <algorithm>
#include <utility>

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

// The least recently used quarter goes, more when the new glyph's bytes still do not fit.
void Font::evictFor(size_t bytes) {
    std::vector<std::pair<uint64_t, int>> byAge;
    for (int id = 0; id < int(slots_.size()); ++id)
        if (slots_[size_t(id)].glyph.serial) byAge.emplace_back(slots_[size_t(id)].lastUse, id);
    std::sort(byAge.begin(), byAge.end());
    const int keep = cached_ - cached_ / 4;
    const size_t room = kMaxCachedBytes - kMaxCachedBytes / 4;
    for (const auto &[age, id] : byAge) {
        if (cached_ <= keep && cachedBytes_ + bytes <= room) break;
        Slot &slot = slots_[size_t(id)];
        byCharacter_.erase(slot.character);
        cachedBytes_ -= slot.glyph.coverage.size();
        slot = Slot{};
        freeSlots_.push_back(id);
        --cached_;
    }
}

const Glyph &Font::add(char32_t c, Glyph glyph) {
    const size_t bytes = glyph.coverage.size();
    if (cached_ >= kMaxCachedGlyphs || cachedBytes_ + bytes > kMaxCachedBytes) evictFor(bytes);
    const bool reuse = !freeSlots_.empty();
    const int id = reuse ? freeSlots_.back() : int(slots_.size());
    if (!reuse) slots_.emplace_back();
    // The last step that may run out of memory: the counts change only after it.
    byCharacter_.emplace(c, id);
    if (reuse) freeSlots_.pop_back();
    Slot &slot = slots_[size_t(id)];
    glyph.id = id;
    glyph.serial = nextSerial_++;
    slot.glyph = std::move(glyph);
    slot.character = c;
    slot.lastUse = ++clock_;
    ++cached_;
    cachedBytes_ += bytes;
    return slot.glyph;
}

const Glyph &Font::glyph(char32_t c) {
    auto found = byCharacter_.find(c);
    if (found != byCharacter_.end()) {
        Slot &slot = slots_[size_t(found->second)];
        slot.lastUse = ++clock_;
        return slot.glyph;
    }
    Glyph rendered;
    if (!IsControl(c) && source_->render(c, rendered)) return add(c, std::move(rendered));
    // Missing characters are not remembered one by one: text of random code points must not
    // grow the cache past the glyphs the font has.
    if (!box_) {
        box_ = std::make_unique<Glyph>();
        source_->renderBox(*box_);
        box_->id = kMaxCachedGlyphs;
        box_->serial = nextSerial_++;
    }
    return *box_;
}

} // namespace tovrak
