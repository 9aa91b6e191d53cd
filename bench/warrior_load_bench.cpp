// A fighter's whole load from files of realistic size: every form's sheet, animations, attacks,
// surfaces and sounds. Reports the time and how often each image file is opened and decoded.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "content/image_cache.h"
#include "fighter/warrior.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "platform/headless/headless_backend.h"
#include "platform/paths.h"

namespace {

// Three forms give 450 image files. Frames in the .ani text take their picture number modulo this,
// so it stays between 0 and 149.
constexpr int kImagesPerForm = 150;
constexpr int kRows = 300;
constexpr int kSounds = 20;

// One global fighter is loaded again by each iteration, so its images and sounds are freed in
// between.
FighterContent warrior;

// Little-endian whatever the host: 13230 (0x33AE) becomes AE 33 00 00. The caller must leave four
// bytes from at onwards.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               std::streamsize(bytes.size()));
}

// A 64 by 80 figure on the key colour, 24 bits.
std::vector<uint8_t> sprite(int seed) {
  const int w = 64, h = 80, row = w * 3;
  // BMP rows are padded to four bytes; 192 already divides, so none is added. The file is 54 + 192
  // * 80 = 15414 bytes, and header fields left at zero include the one for no compression.
  std::vector<uint8_t> b(54 + size_t(row) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(b.size()));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, w);
  put32(b, 22, h);
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &b[54 + size_t(y) * row + x * 3];
      // An ellipse about 15 pixels to each side and 30 up and down, a little larger for higher
      // seeds. Seeds reach 163, so blue stays at 203 or less and no body pixel equals the 255 0
      // 255 key.
      bool body = (x - 32) * (x - 32) * 4 + (y - 40) * (y - 40) < 900 + seed % 200;
      p[0] = body ? uint8_t(40 + seed) : 255;
      p[1] = body ? uint8_t(90 + y) : 0;
      p[2] = body ? uint8_t(150 + x) : 255;
    }
  return b;
}

// Silent 16-bit mono PCM at 22050 Hz, so bytes must be even; 13230 bytes last 0.3 seconds. The
// dashes in the header text hold the place of the RIFF size, which leaves out the first eight
// bytes.
std::vector<uint8_t> wave(uint32_t bytes) {
  std::vector<uint8_t> w(44 + bytes, 0);
  const char* head = "RIFF----WAVEfmt ";
  std::copy(head, head + 16, w.begin());
  put32(w, 4, uint32_t(w.size() - 8));
  put32(w, 16, 16);
  w[20] = 1;
  w[22] = 1;
  put32(w, 24, 22050);
  put32(w, 28, 44100);
  w[32] = 2;
  w[34] = 16;
  std::copy_n("data", 4, w.begin() + 36);
  put32(w, 40, bytes);
  return w;
}

// Writes one form's four text files and its pictures. The numbers must agree across them: sprites
// name listed images, rows name frames below 600, and sound entries name one of the 20 waves.
void writeForm(const std::string& dir, int form) {
  std::string f = std::to_string(form);
  std::ofstream dat(dir + "/form" + f + ".dat");
  dat << "255 0 255\n=image=\n";
  for (int i = 0; i < kImagesPerForm; ++i) {
    std::string name = "f" + f + "_" + std::to_string(i) + ".bmp";
    writeBytes(dir + "/" + name, sprite(i + form * 7));
    // The listed names start at the root folder, which is the working folder during the load, not
    // at dir.
    dat << "bench\\" << name << "\n";
  }
  dat << "=sprite=\n";
  for (int i = 0; i < kImagesPerForm; ++i) dat << i << " " << i << " -32 0\n";
  dat << "-1\n";
  std::ofstream ani(dir + "/form" + f + ".ani");
  for (int r = 0; r < kRows; ++r) {
    ani << r;
    // The modulo wraps the last rows: row 299 names frames 598, 599, 0, 1, 2 and 3.
    for (int k = 0; k < 6; ++k) ani << " " << (r * 2 + k) % 600;
    ani << " 1 -1\n";
  }
  ani << "-1\n";
  for (int fr = 0; fr < 600; ++fr)
    ani << fr << " " << fr % kImagesPerForm << " 1 0 " << (fr % 5 == 0 ? "AhCNv 12 0" : "MNv 1")
        << "\n";
  ani << "-1\n";
  std::ofstream atk(dir + "/form" + f + ".atk");
  atk << "=special=\n";
  for (int s = 0; s < 20; ++s) atk << "fdn" << s % 10 << " " << 100 + s << " N\n";
  atk << "x -1 N\n=bka=\nfdb1 150 N 1\nfdb2 151 C 2 152 153 154\nx -1 N 0\n=meteo=\n"
         "fbfb1 160 L\nx -1 N\n";
  std::ofstream sfx(dir + "/form" + f + ".sfx");
  // All three forms list the same wave files, while each has image files of its own.
  for (int s = 0; s < kSounds; ++s) sfx << "bench\\s" << s << ".wav\n";
  sfx << "=end=\n";
  for (int c = 0; c < 40; ++c) sfx << c * 3 << " 1 " << c % kSounds << " -1\n";
  sfx << "-1\n";
}

// Writes the whole character once, in a folder of its own.
std::string prepare() {
  std::string root = (std::filesystem::temp_directory_path() / "vantorel-bench-load").string();
  std::filesystem::remove_all(root);
  std::string dir = root + "/bench";
  std::filesystem::create_directories(dir);
  for (int form = 0; form < 3; ++form) writeForm(dir, form);
  for (int s = 0; s < kSounds; ++s) writeBytes(dir + "/s" + std::to_string(s) + ".wav", wave(13230));
  // Form 0 is named here; forms 1 and 2 are reached through bench.vtl and then bench.frm. Each
  // temporary stream closes at the end of its statement, so the files are complete before the
  // load.
  std::ofstream(dir + "/bench.id") << "!name Bench !race 1 !dat bench\\form0.dat !ani bench\\form0.ani "
                                      "!atk bench\\form0.atk !vtl bench\\bench.vtl !sfx bench\\form0.sfx "
                                      "=end=\n";
  std::ofstream(dir + "/bench.vtl") << "!meteo 1 !forms bench\\bench.frm =end=\n";
  std::ofstream(dir + "/bench.frm") << "2\n"
                                       "bench\\form1.dat bench\\form1.ani bench\\form1.atk bench\\form1.sfx\n"
                                       "bench\\form2.dat bench\\form2.ani bench\\form2.atk bench\\form2.sfx\n";
  return root;
}

void BM_WarriorWholeLoad(benchmark::State& state) {
  std::string root = prepare();
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  platform::HeadlessBackend backend;
  // The backend must be installed before the window and devices are made, and stays so until
  // DDShutdown has run.
  platform::installBackend(&backend);
  backend.registerWindowClass("VTL");
  DDInit(backend.createWindow("VTL", "Vantorel"));
  DDCreateSurfaces();
  DIInit();
  DSInit();
  uint64_t opens = 0, decodes = 0, loads = 0;
  for (auto _ : state) {
    uint64_t opensBefore = platform::openedFileCount();
    int decodesBefore = ImageDecodeCount();
    // Images are not tried when the data fails. Clearing the cache is timed too, and keeps one
    // iteration's pictures from serving the next.
    bool ok = warrior.get_data("bench\\bench.id") && warrior.get_images();
    warrior.Load_Sound_Bank();
    ClearImageCache();
    opens += platform::openedFileCount() - opensBefore;
    decodes += uint64_t(ImageDecodeCount() - decodesBefore);
    // Counted before the failure check, so the averages below never divide by zero after a failed
    // first load.
    ++loads;
    if (!ok) {
      state.SkipWithError("the load failed: see VTLerrorlog.txt in the bench folder");
      break;
    }
    state.PauseTiming();
    warrior.free_images();
    warrior.Free_Sound_Bank();
    state.ResumeTiming();
  }
  // With 450 images, 450 decodes per load report as 1.0; a higher figure means repeated decoding.
  const double images = 3.0 * kImagesPerForm;
  state.counters["image_files"] = images;
  state.counters["decodes_per_image"] = double(decodes) / double(loads) / images;
  // Every file the load opens (sheets, tables, lists, waves and images), per image file.
  state.counters["files_opened_per_load"] = double(opens) / double(loads);
  DDShutdown();
  platform::installBackend(nullptr);
  std::filesystem::current_path(previous);
  // A failed run keeps its folder so that the log can be read. The working folder is restored
  // first, since some systems refuse to remove the current one.
  if (loads > 0 && !state.error_occurred()) std::filesystem::remove_all(root);
}
BENCHMARK(BM_WarriorWholeLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
