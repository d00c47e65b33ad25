/*
 * Speaks each entry of a fixed table of file names and UTF-8 texts into a WAV file in the given
 * folder, running espeak-ng with its Thai voice through the platform's process runner. Files
 * already in the folder are skipped, so a second run only fills in what the first could not write.
 * A machine without espeak-ng gets one log line and no files.
 */
#include "app/speech_files.h"

#include <filesystem>

#include "platform/process.h"

namespace app {

namespace {

// One sound file: its name without the .wav extension, and the text spoken into it.
struct Spoken {
  const char* file;
  const char* text;  // UTF-8, as the synthesiser takes it
};

const Spoken kFiles[] = {
    {"Number00", "ศูนย์"},     {"Number01", "หนึ่ง"},      {"Number02", "สอง"},
    {"Number03", "สาม"},       {"Number04", "สี่"},        {"Number05", "ห้า"},
    {"Number06", "หก"},        {"Number07", "เจ็ด"},       {"Number08", "แปด"},
    {"Number09", "เก้า"},      {"Number10", "สิบ"},        {"Number11", "ร้อย"},
    {"Number12", "พัน"},       {"Number13", "หมื่น"},      {"Number14", "แสน"},
    {"Number15", "ล้าน"},      {"Number16", "เอ็ด"},       {"Number21", "กิโลกรัม"},
    {"Number22", "ยี่"},
    {"TSound01", "กรุณาระบุชื่อผู้ใช้และรหัสผ่าน"},
    {"TSound02", "ยินดีต้อนรับ"},
    {"TSound04", "เลือกรายงาน"},
    {"TSound05", "บำรุงรักษาแฟ้มข้อมูล"},
    {"TSound07", "กำหนดค่าระบบ"},
    {"TSound08", "ต้องการออกจากโปรแกรมหรือไม่"},
    {"TSound09", "ขอบคุณ แล้วพบกันใหม่"},
    {"TSound10", "บันทึกบัญชีเรียบร้อย"},
    {"TSound11", "ยกเลิกการชั่ง"},
    {"TSound12", "กรุณารอรับค่าน้ำหนัก"},
    {"TSound21", "ชั่งรับซื้อเข้า"},
    {"TSound22", "ชั่งตักออก"},
    {"TSound23", "ชั่งขายโอน"},
    {"TSound24", "ชั่งรับจ้างตาก"},
    {"TSound25", "ชั่งรับเทรวม"},
    {"TSound26", "ชั่งรับจ้างชั่ง"},
    {"TSound27", "รับฝากเงิน"},
    {"TSound28", "ถอนเงิน"},
    {"TSound29", "ปรับปรุงสินค้า"},
};

}  // namespace

int writeSpeechFiles(const std::string& folder, std::ostream& log) {
  // An empty result means no espeak-ng was found. That is not treated as a failure: the function
  // logs it and returns 0, and the installation goes on without sounds.
  const std::string voice = platform::findProgram({"espeak-ng"});
  if (voice.empty()) {
    log << "no Thai speech synthesiser (espeak-ng): the sound files are left out\n";
    return 0;
  }
  int written = 0;
  for (const Spoken& s : kFiles) {
    const std::filesystem::path file = std::filesystem::path(folder) / (std::string(s.file) + ".wav");
    // A file that is there is kept as it is, so a sound recorded by hand is not replaced and a
    // rerun only speaks what is missing.
    if (std::filesystem::exists(file)) continue;
    // -v th selects the Thai voice, -w writes the speech to the WAV path instead of playing it,
    // and the text goes last as a single argument.
    const platform::ProcessResult r = platform::runProcess(voice, {"-v", "th", "-w", file.string(), s.text});
    // A file counts only when the process started, exited with 0 and the file exists afterwards.
    // Any other result logs the process output and moves on to the next entry.
    if (r.started && r.exitCode == 0 && std::filesystem::exists(file)) ++written;
    else log << file.string() << ": not spoken (" << r.output << ")\n";
  }
  // written counts only the files made by this run. A rerun over a complete folder therefore
  // reports 0.
  log << folder << ": " << written << " sound files spoken\n";
  return written;
}

}  // namespace app
