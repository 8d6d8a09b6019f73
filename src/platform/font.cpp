/*
 * Decodes UTF-8 text one code point at a time and looks up how far each character advances in a
 * font opened once.
 */
#include "platform/font.h"

#include <SDL_ttf.h>

#include <string>

#include "platform/log.h"

namespace platform {

// Needs i < text.size(). It moves i past what it read, at least one byte, so a loop over damaged
// text still ends.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
        ++i;
        return U'\uFFFD';
    }
    if (i + static_cast<size_t>(extra) >= text.size()) {
        i = text.size();
        return extra == 0 ? b : U'\uFFFD';
    }
    // Strips the length bits from the lead byte. For C3 A9, C3 leaves 3, and (3 << 6) | 0x29 gives
    // U+00E9.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            // Stops at the offending byte, not after it, so that byte is decoded afresh by the
            // next call.
            i += static_cast<size_t>(k);
            return U'\uFFFD';
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}

Font& Font::Default() {
    static Font font;
    return font;
}

Font::Font() {
    // -1 marks a character without an advance. If the font fails to load, the whole table stays so
    // and lookups return false.
    for (int& a : asciiAdvance) a = -1;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Font system failed to start: ") + TTF_GetError());
        return;
    }
    TTF_Font* font = TTF_OpenFont(BLOCKFALL_FONT, kPixelSize);
    if (!font) {
        Log::Error(std::string("Font not found: ") + BLOCKFALL_FONT + " (" + TTF_GetError() + ")");
        return;
    }
    handle = font;
    lineHeight = TTF_FontHeight(font);
    for (int c = 32; c < 127; ++c) {
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) &&
            TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) == 0)
            asciiAdvance[c] = adv;
    }
}

bool Font::GetCharacterAdvance(char32_t c, int& advance) const {
    // ASCII is answered from the table filled at construction; other characters ask the font each
    // time.
    if (c < 128) {
        if (asciiAdvance[c] < 0) return false;
        advance = asciiAdvance[c];
        return true;
    }
    auto* font = static_cast<TTF_Font*>(handle);
    int minx, maxx, miny, maxy;
    if (!font || !TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) return false;
    return TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) == 0;
}

}  // namespace platform
