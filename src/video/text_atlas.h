// The glyph atlas of one font for one GL context: shelf-packed pages, each a straight and (on
// demand) a premultiplied texture of the same glyphs (see graphics/draw_text.h, CoverageForm).
#pragma once

#include "core/rect.h"
#include "graphics/draw_text.h"
#include "graphics/font.h"

#include <vector>

namespace tovrak::video {

struct Texture;

class TextAtlas : public FontAttachment {
  public:
    explicit TextAtlas(unsigned contextGeneration) : context_(contextGeneration) {}
    ~TextAtlas() override;

    unsigned context() const { return context_; }
    int pageCount() const { return int(pages_.size()); }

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
        Rect section{};
    };

    bool place(const Glyph &glyph, Entry &entry);
    bool placeOnPage(Page &page, const Glyph &glyph, Rect &section);
    bool grow(Page &page, int neededHeight);
    Texture *texture(Page &page, CoverageForm form);
    void upload(Page &page, const Rect &section);

    unsigned context_;
    std::vector<Page> pages_;
    std::vector<Entry> entries_; // by glyph id
};

} // namespace tovrak::video
