#pragma once
// The original's Korean faces do not exist here: map them to the nearest installed faces so
// every place that names them renders Korean text.
void RegisterFontSubstitutes();
// The family that stands in for a face name, or the name itself.
#include <QString>

#include <thread>

QString SubstituteFamily(const QString& family);

class QFont;
// Bold and italic of the style list's entries: 0 보통, 1 기울임꼴, 2 굵게, 3 굵게 기울임꼴; any
// other position changes nothing. `keep` leaves the other attribute alone for 1 and 2.
void ApplyStyle(QFont& f, int position, bool keep = false);
// The list position of a stored style name, -1 for a name not in the list.
int StylePosition(const QString& name);

// Fontconfig's set-up (its configuration files and the font list, a good part of the start-up's
// work) done on a worker thread while the program sets up Qt. Qt asks fontconfig for the same
// default configuration when it first needs a font, and finds it loaded; Wait() must return
// before that first font use, so that the two never load it side by side.
// Measured by an A/B of the editor with and without it (15 interleaved runs each, medians): on
// X with a session bus the first painted window comes 3 to 5 ms sooner (10 to 16 %), the complete
// 1,000-item map 4.5 to 5.5 ms (10 to 12 %); on the offscreen platform it makes no difference.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload() { Wait(); }
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;
    void Wait();

private:
    std::thread m_thread;
};
