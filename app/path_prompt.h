#pragma once
// A one-line prompt for a file's path over the chart, with completion of the folder's entries.
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace plotvane {

// The path `typed` completed as far as the entries of its folder agree (a folder's name with a /
// after it when it is the only one); `choices` gets the names that begin so, sorted, when there
// are several. A folder that cannot be read completes nothing.
std::string CompletePath(const std::string& typed, std::vector<std::string>* choices = nullptr);

class TPathPrompt {
public:
    bool Shown() const { return FShown; }
    void Open(const std::string& question);
    void Close() { FShown = false; }
    const std::string& Text() const { return FText; }
    // A typed character (printable ones), Backspace, and Tab to complete.
    void Type(char c);
    void Erase();
    void Complete();
    // The box at the top of the chart area, with the question, the text and the choices of the
    // last completion; (width) is the chart area's.
    void Draw(TCanvas& c, int width) const;

private:
    bool FShown = false;
    std::string FQuestion, FText;
    std::vector<std::string> FChoices;
};

}  // namespace plotvane
