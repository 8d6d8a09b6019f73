// The game's one font (DejaVu Sans Bold), with per-character advances. The same file and metrics serve
// the headless and the SDL builds, so text widths agree everywhere.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Decodes the UTF-8 sequence at text[i] and moves i past it; a broken sequence reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i);

class Font {
  public:
    static constexpr int kPixelSize = 64;  // the size the font is loaded at: one font unit = one pixel

    // The shared font, loaded on first use. Logs an error and offers no characters if it cannot load.
    static Font& Default();

    // The advance of a character in font units; false when the font lacks it.
    bool GetCharacterAdvance(char32_t c, int& advance) const;
    // Line height in font units.
    int LineHeight() const { return lineHeight; }
    // The SDL_ttf font handle (TTF_Font*), for the renderer; null when loading failed.
    void* Handle() const { return handle; }

  private:
    Font();
    void* handle = nullptr;
    int lineHeight = kPixelSize;
    int asciiAdvance[128];
};

}  // namespace platform
