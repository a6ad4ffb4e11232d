/*
 * Completes a typed path against the entries of its folder, and keeps the state of a one-line
 * prompt that uses that completion. CompletePath splits the text at its last slash, lists that
 * folder (the current one when there is no slash), and returns the longest prefix that all
 * matching names share. TPathPrompt holds the question, the text and the choices of the last Tab,
 * and Draw paints them in a box. Open resets the text and the choices, Type and Erase edit the
 * text, and Complete replaces the text with its completion.
 */
#include "app/path_prompt.h"

#include <algorithm>
#include <filesystem>

namespace plotvane {

namespace {
// Beyond these the choices say how many more there are: a folder may hold thousands of files.
constexpr std::size_t kShownChoices = 8, kMaxEntries = 100000;
// Type stops adding bytes once the text holds this many.
constexpr std::size_t kMaxPath = 4096;
}  // namespace

std::string CompletePath(const std::string& typed, std::vector<std::string>* choices) {
    namespace fs = std::filesystem;
    if (choices) choices->clear();
    // For "data/ru" the folder is "data/" and the start is "ru". For "ru" the folder is empty, and
    // the current directory is listed.
    const std::size_t slash = typed.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    const std::string start = slash == std::string::npos ? typed : typed.substr(slash + 1);
    std::vector<std::pair<std::string, bool>> matches;  // name, a folder
    std::error_code error;
    // A folder that cannot be opened sets error, so the loop never runs, nothing matches, and the
    // typed text comes back unchanged.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error), end;
    // The cap counts entries listed, matching or not. An error on increment ends the listing with
    // what was gathered so far.
    for (std::size_t n = 0; !error && it != end && n < kMaxEntries; it.increment(error), ++n) {
        const std::string name = it->path().filename().string();
        // Names beginning with a dot match only when the typed start begins with one too.
        if (!name.starts_with(start) || (name.starts_with(".") && !start.starts_with("."))) continue;
        std::error_code ignored;
        // An entry whose type cannot be read counts as a file.
        matches.emplace_back(name, it->is_directory(ignored));
    }
    if (matches.empty()) return typed;
    // The pairs sort by name first, so the choices come in byte order.
    std::sort(matches.begin(), matches.end());
    std::string common = matches.front().first;
    // This shrinks the first name to the longest prefix all names share. "run1.csv" and "run2.csv"
    // give "run"; adding "rx" gives "r".
    for (const auto& [name, dir] : matches) {
        std::size_t k = 0;
        while (k < common.size() && k < name.size() && common[k] == name[k]) ++k;
        common.resize(k);
    }
    // Only a unique folder gets the slash, so the next Tab lists inside it.
    if (matches.size() == 1 && matches.front().second) common += '/';
    // A single match leaves the choices empty.
    if (choices && matches.size() > 1)
        for (const auto& [name, dir] : matches) choices->push_back(name + (dir ? "/" : ""));
    return folder + common;
}

void TPathPrompt::Open(const std::string& question) {
    FShown = true;
    FQuestion = question;
    FText.clear();
    FChoices.clear();
}

void TPathPrompt::Type(char c) {
    // Control characters and DEL are dropped; bytes from 128 up pass, so UTF-8 sequences arrive
    // byte by byte.
    if (static_cast<unsigned char>(c) >= ' ' && c != 127 && FText.size() < kMaxPath) FText += c;
}

void TPathPrompt::Erase() {
    if (FText.empty()) return;
    // A whole character of UTF-8.
    std::size_t k = FText.size() - 1;
    while (k > 0 && (static_cast<unsigned char>(FText[k]) & 0xC0) == 0x80) --k;
    FText.resize(k);
}

void TPathPrompt::Complete() { FText = CompletePath(FText, &FChoices); }

void TPathPrompt::Draw(TCanvas& c, int width) const {
    if (!FShown) return;
    constexpr int kPad = 4;
    // The trailing underscore stands for the cursor.
    std::vector<std::string> lines{FQuestion + FText + "_"};
    for (std::size_t k = 0; k < FChoices.size() && k < kShownChoices; ++k) lines.push_back("  " + FChoices[k]);
    // With 11 choices, 8 are listed and then "+ 3 more".
    if (FChoices.size() > kShownChoices) lines.push_back("  + " + std::to_string(FChoices.size() - kShownChoices) + " more");
    const int h = c.TextHeight("Ag"), pad = c.Px(kPad), inset = c.Px(2);
    c.Pen().SetColor(0x00808080);
    c.Pen().SetStyle(psSolid);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWhite);
    // The height is two pads plus one text line per line. The right edge stays at least one pixel
    // past the inset when the width is tiny.
    c.Rectangle(inset, inset, std::max(inset + 1, width - inset), inset + 2 * pad + h * int(lines.size()));
    // A clear brush keeps TextOut from painting its own background over the white box.
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(clBlack);
    for (std::size_t k = 0; k < lines.size(); ++k) c.TextOut(inset + pad, inset + pad + h * int(k), lines[k]);
}

}  // namespace plotvane
