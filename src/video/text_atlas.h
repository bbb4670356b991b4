// The glyph atlas of one font for one GL context: shelf-packed pages, each a straight and (on
// demand) a premultiplied texture of the same glyphs (see graphics/draw_text.h, CoverageForm).
// The pages hold at most kMaxTexels texels, and at most four textures of the largest size; a
// glyph that finds them full empties the atlas and starts it again.
#pragma once

#include "core/rect.h"
#include "graphics/draw_text.h"
#include "graphics/font.h"

#include <cstdint>
#include <vector>

namespace tovrak::video {

struct Texture;

class TextAtlas : public FontAttachment {
  public:
    static constexpr int64_t kMaxTexels = int64_t(1) << 22;

    explicit TextAtlas(unsigned contextGeneration) : context_(contextGeneration) {}
    ~TextAtlas() override;

    unsigned context() const { return context_; }
    int pageCount() const { return int(pages_.size()); }
    int64_t texels() const { return texels_; }
    // How often the atlas was found full and started again.
    int resets() const { return resets_; }

    // Where the glyph is, adding it first when needed; false when it cannot be held (larger
    // than a whole page, or the context refuses a texture).
    bool find(const Glyph &glyph, CoverageForm form, const Texture *&texture, Rect &section);

  private:
    struct Page {
        int width = 0, height = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        std::vector<uint8_t> coverage; // width * height, what the textures hold
        Texture *textures[2] = {nullptr, nullptr};
    };
    struct Entry {
        int page = -1;
        unsigned serial = 0; // of the glyph placed, which may since have left the font
        Rect section{};
    };

    bool place(const Glyph &glyph, Entry &entry);
    bool placeOnPage(Page &page, const Glyph &glyph, Rect &section);
    bool grow(Page &page, int neededHeight);
    int64_t capacity() const;
    bool addPage(const Glyph &glyph);
    void reset();
    Texture *texture(Page &page, CoverageForm form);
    void upload(Page &page, const Rect &section);

    unsigned context_;
    std::vector<Page> pages_;
    std::vector<Entry> entries_; // by glyph id
    int64_t texels_ = 0;
    int resets_ = 0;
};

} // namespace tovrak::video
