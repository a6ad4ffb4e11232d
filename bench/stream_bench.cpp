// Reading a form of 500 properties, beside the floor of tokenising the same text.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

#include "platform/forms.h"
#include "platform/streams.h"

namespace plotvane {
namespace {

// A form with 50 controls of 10 properties each.
std::string FiveHundredProperties() {
    std::string s = "object Form1: TForm\n";
    for (int i = 0; i < 50; ++i) {
        s += "  object Panel" + std::to_string(i) + ": TCustomControl\n";
        s += "    Left = " + std::to_string(i) + "\n    Top = 8\n    Width = 100\n    Height = 50\n";
        s += "    Cursor = crCross\n    Hint = 'panel number " + std::to_string(i) + "'\n";
        s += "    Color = clMoneyGreen\n    Font.Height = -13\n    Font.Style = [fsBold]\n    Tag = 42\n  end\n";
    }
    return s + "end\n";
}

void BM_ReadForm500(benchmark::State& state) {
    RegisterClass(TForm::StaticClassInfo());
    RegisterClass(TCustomControl::StaticClassInfo());
    const std::string text = FiveHundredProperties();
    for (auto _ : state) {
        TComponent* form = ReadComponent(text);
        benchmark::DoNotOptimize(form);
        delete form;
    }
    state.counters["properties"] = 500;
}
BENCHMARK(BM_ReadForm500)->Unit(benchmark::kMicrosecond);

// Floor: one pass over the text splitting it into words and numbers.
void BM_ReadForm500_Floor_Scan(benchmark::State& state) {
    const std::string text = FiveHundredProperties();
    for (auto _ : state) {
        std::size_t tokens = 0;
        for (std::size_t i = 0; i < text.size();) {
            if (std::isalnum(static_cast<unsigned char>(text[i]))) {
                while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
                ++tokens;
            } else {
                ++i;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_ReadForm500_Floor_Scan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
