// Frame text: the laid-out glyphs become textured quads of the font's atlas, drawn with the
// frame's own quad path, so blend mode, scissor and any batching apply as to DrawSubImage.
#include "video/text_draw.h"

#include "graphics/font.h"
#include "graphics/font_layout.h"
#include "video/frame.h"
#include "video/text_atlas.h"
#include "video/texture.h"
#include "video/video_internal.h"

#include <climits>
#include <memory>

namespace tovrak::video {

namespace {

// The font's atlas for the current context; a new context starts a new one.
TextAtlas *AtlasOf(Font &font) {
    const unsigned context = CurrentContextGeneration();
    if (context == 0) return nullptr;
    auto *atlas = dynamic_cast<TextAtlas *>(font.attachment());
    if (!atlas || atlas->context() != context) {
        font.setAttachment(std::make_unique<TextAtlas>(context));
        atlas = static_cast<TextAtlas *>(font.attachment());
    }
    return atlas;
}

int Clamp(long long v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

} // namespace

void DrawFrameText(Font &font, int x, int y, std::string_view text, RGBA colour, int maxWidth) {
    TextAtlas *atlas = AtlasOf(font);
    if (!atlas) return;
    const CoverageForm form = CoverageFormOf(GetVideoState().blendMode);
    LayoutText(font, text, maxWidth, [&](const Glyph &g, int penX, int lineTop) {
        if (g.width == 0) return;
        const Texture *texture = nullptr;
        Rect section;
        if (!atlas->find(g, form, texture, section)) return;
        const Vertex at{Clamp((long long)x + penX + g.left), Clamp((long long)y + lineTop + g.top)};
        DrawSubImage(*texture, section, at, colour);
    });
}

namespace {

const TextAtlas *AtlasOf(const Font &font) {
    return dynamic_cast<const TextAtlas *>(font.attachment());
}

} // namespace

int FrameTextPageCount(const Font &font) {
    const TextAtlas *atlas = AtlasOf(font);
    return atlas ? atlas->pageCount() : 0;
}

int64_t FrameTextAtlasTexels(const Font &font) {
    const TextAtlas *atlas = AtlasOf(font);
    return atlas ? atlas->texels() : 0;
}

int FrameTextAtlasResets(const Font &font) {
    const TextAtlas *atlas = AtlasOf(font);
    return atlas ? atlas->resets() : 0;
}

} // namespace tovrak::video
