// Random property settings on a scale, then a paint: no crash, no hang, no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bitmap.h"
#include "scale/scale.h"

namespace {

// A cursor over the fuzz bytes. A read past the end yields zero yet still advances Pos, so More
// turns false and the loop ends.
struct Input {
    const std::uint8_t* Data;
    std::size_t Size, Pos = 0;
    template <class T>
    T Take() {
        T v{};
        // Too few bytes left leaves v zero: with Size 5 and Pos 1, Take<double> returns 0.0 and
        // Pos becomes 9.
        if (Pos + sizeof(T) <= Size) std::memcpy(&v, Data + Pos, sizeof(T));
        Pos += sizeof(T);
        return v;
    }
    bool More() const { return Pos < Size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plotvane;
    // One 300 x 200 bitmap is kept across runs; each run paints onto it.
    static TBitmap target(300, 200);
    TScale s(nullptr);
    s.Loaded();
    s.SetBounds(0, 0, 300, 200);
    s.SetEmbedded(true);
    s.SetTargetCanvas(&target.Canvas(), 0, 0);
    Input in{data, size};
    while (in.More()) {
        // One opcode byte modulo 16 picks a setter, whose operand bytes follow; 15 sets the
        // caption and reads nothing more.
        switch (in.Take<std::uint8_t>() % 16) {
            case 0: s.SetRangeLow(in.Take<double>()); break;
            case 1: s.SetRangeHigh(in.Take<double>()); break;
            case 2: s.SetMinTicks(in.Take<std::int8_t>()); break;
            case 3: s.SetDecPlaces(in.Take<std::int8_t>()); break;
            case 4: s.SetLogarithmic(in.Take<std::uint8_t>() & 1); break;
            case 5: s.SetLabelType(TFigType(in.Take<std::uint8_t>() % 5)); break;
            case 6: s.SetScaleType(TScaleType(in.Take<std::uint8_t>() % 4)); break;
            case 7: s.SetShortTicks(in.Take<std::uint8_t>() & 1); break;
            case 8: s.SetMarginLeft(in.Take<std::int16_t>()); break;
            case 9: s.SetMarginTop(in.Take<std::int16_t>()); break;
            // Each side stays below 2000: 65535 % 2000 is 1535.
            case 10: s.SetBounds(0, 0, in.Take<std::uint16_t>() % 2000, in.Take<std::uint16_t>() % 2000); break;
            case 11: s.SetTransparent(in.Take<std::uint8_t>() & 1); break;
            case 12: s.SetFrameStyle(TFrameStyle(in.Take<std::uint8_t>() % 6)); break;
            // Tick text of 0 to 7 '|' characters.
            case 13: s.SetUserTickText(std::string(in.Take<std::uint8_t>() % 8, '|')); break;
            case 14: s.DateFormat().SetDateForTime(TDateForTime(in.Take<std::uint8_t>() % 4)); break;
            default: s.SetCaption("x"); break;
        }
    }
    // Painting once, after all settings, draws whatever state they left.
    s.PaintNow();
    return 0;
}
