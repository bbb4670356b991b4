// Shelf packing into pages: a page grows downward (its textures made again from the kept
// coverage) until the maximum texture size, then the next glyph starts a new page; when the
// pages would pass the atlas's bound, they all go and the glyph starts a first page again.
#include "video/text_atlas.h"

#include "graphics/canvas.h"
#include "graphics/owned_ref.h"
#include "video/frame_submit.h"
#include "video/texture.h"
#include "video/video_internal.h"

#include <algorithm>

namespace tovrak::video {

namespace {

// Blank texels between glyphs, so that no glyph's quad can reach its neighbour's.
constexpr int kPadding = 1;
constexpr int kFirstPageWidth = 512;
constexpr int kFirstPageHeight = 64;

// Straight keeps the colour white and puts the coverage in alpha; Premultiplied has the white
// already multiplied, so coverage 128 gives 128 in the four channels.
RGBA Texel(uint8_t coverage, CoverageForm form) {
    return form == CoverageForm::Straight ? RGBA{255, 255, 255, coverage}
                                          : RGBA{coverage, coverage, coverage, coverage};
}

int MaxTextureSize() {
    return GetVideoState().maxTextureSize;
}

int FormIndex(CoverageForm form) {
    return form == CoverageForm::Straight ? 0 : 1;
}

} // namespace

TextAtlas::~TextAtlas() {
    // After a context change there is nothing left to draw with the old textures, so the flush is
    // skipped. They are still dropped, and Texture's destructor leaves a foreign GL name alone.
    const bool live = context_ == CurrentContextGeneration();
    if (live) FlushFramePrimitives(); // queued quads may still use the textures
    for (Page &page : pages_)
        for (Texture *&t : page.textures)
            if (t) t->drop();
}

bool TextAtlas::find(const Glyph &glyph, CoverageForm form, const Texture *&found, Rect &section) {
    // The table grows here, before the reference to the entry is taken; place() and reset() must
    // not resize it, or that reference would dangle.
    if (glyph.id >= int(entries_.size())) entries_.resize(size_t(glyph.id) + 1);
    Entry &entry = entries_[size_t(glyph.id)];
    // A different serial means the id now belongs to another glyph, so it is placed anew. The old
    // glyph's texels stay occupied until the next reset.
    if ((entry.page < 0 || entry.serial != glyph.serial) && !place(glyph, entry)) return false;
    found = texture(pages_[size_t(entry.page)], form);
    section = entry.section;
    return found != nullptr;
}

// With a maximum texture size of 512 the bound is 4 * 512 * 512 = 1048576 texels; from 1024
// upwards kMaxTexels decides.
int64_t TextAtlas::capacity() const {
    const int64_t maxSize = MaxTextureSize();
    return std::min(kMaxTexels, 4 * maxSize * maxSize);
}

bool TextAtlas::addPage(const Glyph &glyph) {
    const int maxSize = MaxTextureSize();
    Page page;
    // A glyph 600 wide needs 601 with its padding and gets a page 1024 wide, or as wide as the
    // context permits if that is less.
    page.width =
        std::min(maxSize, RoundUpToPowerOfTwo(std::max(kFirstPageWidth, glyph.width + kPadding)));
    page.height =
        std::min(maxSize, RoundUpToPowerOfTwo(std::max(kFirstPageHeight, glyph.height + kPadding)));
    const int64_t area = int64_t(page.width) * page.height;
    if (texels_ + area > capacity()) reset();
    // Still too large after a reset: a 4096 x 2048 page, for instance, is twice kMaxTexels.
    if (area > capacity()) return false;
    page.coverage.assign(size_t(area), 0);
    pages_.push_back(std::move(page));
    texels_ += area;
    return true;
}

// Queued quads may use the textures, so they are drawn first; entries keep their places in
// the table, for a caller may hold one.
void TextAtlas::reset() {
    FlushFramePrimitives();
    for (Page &page : pages_)
        for (Texture *t : page.textures)
            if (t) t->drop();
    pages_.clear();
    texels_ = 0;
    for (Entry &e : entries_)
        e = Entry{};
    ++resets_;
}

// Tries the last page, then one new page. Earlier pages are not searched again, so the space left
// on them stays unused until a reset.
bool TextAtlas::place(const Glyph &glyph, Entry &entry) {
    const int maxSize = MaxTextureSize();
    if (glyph.width + kPadding > maxSize || glyph.height + kPadding > maxSize) return false;
    if (pages_.empty() || !placeOnPage(pages_.back(), glyph, entry.section)) {
        if (!addPage(glyph) || !placeOnPage(pages_.back(), glyph, entry.section)) return false;
    }
    // Written after the placing, because addPage() may reset the atlas and blank this very entry.
    entry.page = int(pages_.size()) - 1;
    entry.serial = glyph.serial;
    Page &page = pages_.back();
    const Rect &s = entry.section;
    for (int y = 0; y < glyph.height; ++y)
        std::copy_n(&glyph.coverage[size_t(y) * glyph.width], glyph.width,
                    &page.coverage[size_t(s.y1 + y) * page.width + s.x1]);
    upload(page, s);
    return true;
}

bool TextAtlas::placeOnPage(Page &page, const Glyph &glyph, Rect &section) {
    const int w = glyph.width + kPadding, h = glyph.height + kPadding;
    if (w > page.width) return false;
    // On a page 512 wide, two glyphs of 200 take 201 each; a third would end at 603, so it opens a
    // new shelf below the tallest glyph of this one.
    if (page.shelfX + w > page.width) {
        page.shelfY += page.shelfHeight;
        page.shelfX = 0;
        page.shelfHeight = 0;
    }
    if (page.shelfY + h > page.height && !grow(page, page.shelfY + h)) return false;
    // The section leaves out the padding, while the shelf advances by w and h, which include it.
    section = RectFromSize(page.shelfX, page.shelfY, glyph.width, glyph.height);
    page.shelfX += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    return true;
}

// Doubles the height until the shelf fits: 64 becomes 256 when 150 rows are needed. Both limits
// are checked before the page is touched, so a refusal leaves it usable.
bool TextAtlas::grow(Page &page, int neededHeight) {
    const int maxSize = MaxTextureSize();
    if (neededHeight > maxSize) return false;
    int height = page.height;
    while (height < neededHeight)
        height = std::min(maxSize, height * 2);
    const int64_t added = int64_t(page.width) * (height - page.height);
    if (texels_ + added > capacity()) return false;
    texels_ += added;
    FlushFramePrimitives();
    for (Texture *&t : page.textures)
        if (t) t->drop(), t = nullptr;
    page.height = height;
    // The width stays the same, so the new rows go at the end and the sections handed out before
    // remain right.
    page.coverage.resize(size_t(page.width) * height, 0);
    return true;
}

Texture *TextAtlas::texture(Page &page, CoverageForm form) {
    Texture *&t = page.textures[FormIndex(form)];
    // A failed creation leaves null in the slot, so the next find() tries again.
    if (t) return t;
    std::vector<RGBA> texels(page.coverage.size());
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = Texel(page.coverage[i], form);
    t = CreateTexture(page.width, page.height, texels.data());
    return t;
}

void TextAtlas::upload(Page &page, const Rect &section) {
    const int w = section.x2 - section.x1 + 1, h = section.y2 - section.y1 + 1;
    for (int form = 0; form < 2; ++form) {
        Texture *t = page.textures[form];
        // A form without a texture needs no upload: texture() will build it from the whole
        // coverage, this glyph included.
        if (!t) continue;
        OwnedRef<Canvas> canvas(Canvas::create(w, h));
        if (!canvas) continue;
        RGBA *p = canvas->getPixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *p++ = Texel(page.coverage[size_t(section.y1 + y) * page.width + section.x1 + x],
                             form == 0 ? CoverageForm::Straight : CoverageForm::Premultiplied);
        // The canvas has exactly the section's size, as UpdateTexturePixels demands.
        UpdateTexturePixels(*t, *canvas, &section);
    }
}

} // namespace tovrak::video
