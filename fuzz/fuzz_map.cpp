// The libFuzzer target: every input is a map database for the real editor (FuzzMap.h).
#include "FuzzMap.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to argc: its own arguments, not the fuzzer's options.
    static int argc = 1;
    static char name[] = "fuzz_map";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString problems =
        FuzzMap_Run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problems));
        std::abort();
    }
    return 0;
}
