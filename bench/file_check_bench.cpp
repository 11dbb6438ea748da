// Measures the file check opening a settlement item file: from "OK" on the screen to the item
// editor shown with its first rows painted and then its last (the reading, the total and the
// grid), and its save back unchanged. The file is generated first, in blocks, of N records of
// the 382-character layout (260 000 make about 100 MB).
// Usage: file_check_bench [records]      (peak memory of the process on stderr)
#include "bench_cli.h"

#include "core/rules/run_state.h"
#include "settlement/screens/file_check_editors.h"
#include "settlement/screens/file_check_screen.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_message_boxes.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget> // with QTableView: the grid of this version and of the one before
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace wz;

namespace {

// A record of the 382-character layout with a prescription code and a support amount that
// change from record to record.
std::string record(uint64_t i) {
    std::string line(382, ' ');
    auto put = [&](size_t at, const std::string& v) { line.replace(at, v.size(), v); };
    put(0, "20250101");
    put(8, "20250101");
    put(16, "20250131");
    put(49, (i % 50 == 0 ? "99" : "21") + std::to_string(100000 + i % 900000));
    char amount[16];
    std::snprintf(amount, sizeof amount, "%12.2f", double(i % 100000) / 4);
    put(218, amount);
    put(254, "R\xE9szlet \xE1rv\xEDzt\xFBr\xF5");
    return line + "\r\n";
}

long peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// FNV-1a of a file, so that two versions' saved files can be compared.
uint64_t checksum(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t h = 1469598103934665603ull;
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0)
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            h = (h ^ uint8_t(buf[size_t(i)])) * 1099511628211ull;
    return h;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const uint64_t n = bench::parseSizes(argc, argv, "[records]", {260000})[0];
    QApplication app(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wz-file-check-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "tbfelad");
    const std::string path = (dir / "tbfelad" / "FRG01401.TXT").string();
    {
        std::ofstream out(path, std::ios::binary);
        std::string block;
        for (uint64_t i = 0; i < n; ++i) {
            block += record(i);
            if (block.size() > (1 << 20)) {
                out << block;
                block.clear();
            }
        }
        out << block << '\x1A';
    }
    const uint64_t generated = checksum(path);
    std::fprintf(stderr, "file %.1f MB, checksum %016llx, peak before the check %ld MB\n",
                 double(std::filesystem::file_size(path)) / 1e6,
                 static_cast<unsigned long long>(generated), peakMb());

    core::RunState state;
    state.fokonyvtar = dir.string();
    state.tb_path = (dir / "tbfelad").string() + "/";
    state.pecset6 = false;
    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileChooser files;
    files.choose(path);
    double open = 0, save = 0;
    int rows = 0;
    auto t0 = std::chrono::steady_clock::now();
    settlement::FileCheckScreen screen(state, nullptr, [&](ui::Screen& d) {
        auto& editor = dynamic_cast<settlement::ItemEditor&>(d);
        editor.show();
        QApplication::processEvents();
        editor.grid()->scrollToBottom();
        QApplication::processEvents();
        rows = editor.grid()->model()->rowCount();
        open = since(t0);
        t0 = std::chrono::steady_clock::now();
        editor.modifyButton()->click();
        editor.saveButton()->click();
        save = since(t0);
        editor.close();
    });
    screen.show();
    screen.chooseButton()->click();
    t0 = std::chrono::steady_clock::now();
    screen.okButton()->click();
    bench::printResult("open", n, open);
    bench::printResult("save", n, save);
    const uint64_t saved = checksum(path), rewrite = checksum((dir / "frgmod.txt").string());
    std::fprintf(stderr, "saved %016llx, frgmod.txt %016llx: %s\n",
                 static_cast<unsigned long long>(saved), static_cast<unsigned long long>(rewrite),
                 saved == generated && rewrite == generated ? "as generated" : "DIFFERENT");
    std::fprintf(stderr, "%d rows, last box \"%s\", peak %ld MB\n", rows,
                 boxes.shown.empty() ? "" : boxes.shown.back().text.c_str(), peakMb());
    std::filesystem::remove_all(dir);
    return rows == int(n) ? 0 : 1;
}
