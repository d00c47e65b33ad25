#include "common/amount_text.h"

#include <cmath>

#include "common/thai_text.h"
#include "xbase/number_text.h"

namespace common {

namespace {

const char* const kDigitWords[] = {"", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};

// The amount laid out in 12 characters: nine integer positions, the point, two satang.
std::string layout(double amount) { return xbase::formatFixed(std::fabs(amount), 12, 2); }

int digitAt(const std::string& s, int pos) { return s[static_cast<size_t>(pos)] == ' ' ? -1 : s[static_cast<size_t>(pos)] - '0'; }
bool nonZero(int d) { return d > 0; }

// Tens as read in Thai: 2 "ยี่สิบ", 1 "สิบ", others their word and "สิบ".
std::string tensWord(int d) {
  if (d == 2) return "ยี่สิบ";
  if (d == 1) return "สิบ";
  return std::string(kDigitWords[d]) + "สิบ";
}

}  // namespace

std::string bahtText(double amount) {
  const std::string s = layout(amount);
  const double value = std::fabs(xbase::roundHalfAway(amount, 2));
  if (value == 0) return "";
  std::string out = "(";
  const int hm = digitAt(s, 0), tm = digitAt(s, 1), mi = digitAt(s, 2);
  if (nonZero(hm)) out += std::string(kDigitWords[hm]) + "ร้อย";
  if (nonZero(tm)) out += tensWord(tm);
  if (mi >= 0) {
    if (mi == 0) out += "ล้าน";
    else if (mi == 1 && nonZero(tm)) out += "เอ็ดล้าน";
    else out += std::string(kDigitWords[mi]) + "ล้าน";
  }
  const char* const units[] = {"แสน", "หมื่น", "พัน", "ร้อย"};
  for (int i = 0; i < 4; ++i) {
    int d = digitAt(s, 3 + i);
    if (nonZero(d)) out += std::string(kDigitWords[d]) + units[i];
  }
  const int tens = digitAt(s, 7), one = digitAt(s, 8);
  if (nonZero(tens)) out += tensWord(tens);
  if (one == 1) out += nonZero(tens) ? "เอ็ด" : "หนึ่ง";
  else if (nonZero(one)) out += kDigitWords[one];
  if (value >= 1) out += "บาท";
  const int st = digitAt(s, 10), su = digitAt(s, 11);
  if (nonZero(st)) out += tensWord(st);
  if (su == 1) out += nonZero(st) ? "เอ็ด" : "หนึ่ง";
  else if (nonZero(su)) out += kDigitWords[su];
  if (nonZero(st) || nonZero(su)) out += "สตางค์)";
  else out += "ถ้วน)";
  return thai(out);
}

std::vector<int> spokenNumber(double amount, bool closing) {
  std::vector<int> files;
  if (amount < 1 && std::trunc(amount) <= 0) {
    files.push_back(0);
  } else {
    const std::string s = layout(std::trunc(amount));
    auto tens = [&](int d) {
      if (d == 2) files.insert(files.end(), {22, 10});
      else if (d == 1) files.push_back(10);
      else if (d > 0) files.insert(files.end(), {d, 10});
    };
    const int hm = digitAt(s, 0), tm = digitAt(s, 1), mi = digitAt(s, 2);
    if (nonZero(hm)) files.insert(files.end(), {hm, 11});
    tens(tm);
    if (mi >= 0) {
      if (mi == 0) files.push_back(15);
      else if (mi == 1 && nonZero(tm)) files.insert(files.end(), {16, 15});
      else files.insert(files.end(), {mi, 15});
    }
    const int unitFiles[] = {14, 13, 12, 11};
    for (int i = 0; i < 4; ++i) {
      int d = digitAt(s, 3 + i);
      if (nonZero(d)) files.insert(files.end(), {d, unitFiles[i]});
    }
    const int t = digitAt(s, 7), u = digitAt(s, 8);
    tens(t);
    if (u == 1 && nonZero(t)) files.push_back(16);
    else if (nonZero(u)) files.push_back(u);
  }
  if (closing) files.push_back(21);
  return files;
}

}  // namespace common
