#include "common/amount_text.h"

#include <algorithm>
#include <cmath>

#include "common/thai_text.h"
#include "xbase/number_text.h"

namespace common {

namespace {

// Words as the numbers of the recorded files that speak them: 1-9 the digits, 10 "สิบ",
// 11 "ร้อย", 12 "พัน", 13 "หมื่น", 14 "แสน", 15 "ล้าน", 16 "เอ็ด", 22 "ยี่".
enum Word : int { kTen = 10, kHundred = 11, kThousand = 12, kTenThousand = 13, kHundredThousand = 14,
                  kMillion = 15, kFinalOne = 16, kYi = 22 };

// The words of a whole number below one million by the positional rules: a digit and its
// place; tens 2 as "ยี่สิบ" and 1 as "สิบ"; a final one as "เอ็ด" after a non-zero tens digit.
void belowMillion(long long n, std::vector<int>& out) {
  const int places[] = {kHundredThousand, kTenThousand, kThousand, kHundred};
  long long divisor = 100000;
  for (int place : places) {
    const int d = static_cast<int>(n / divisor % 10);
    if (d) out.insert(out.end(), {d, place});
    divisor /= 10;
  }
  const int tens = static_cast<int>(n / 10 % 10), units = static_cast<int>(n % 10);
  if (tens == 2) out.insert(out.end(), {kYi, kTen});
  else if (tens == 1) out.push_back(kTen);
  else if (tens) out.insert(out.end(), {tens, kTen});
  if (units == 1 && tens) out.push_back(kFinalOne);
  else if (units) out.push_back(units);
}

// Millions are read as a number of their own followed by "ล้าน", so amounts of a thousand
// million and more read as Thai reads them.
void wholeNumber(long long n, std::vector<int>& out) {
  if (n >= 1000000) {
    wholeNumber(n / 1000000, out);
    out.push_back(kMillion);
  }
  belowMillion(n % 1000000, out);
}

std::string wordsText(const std::vector<int>& words) {
  static const char* const kDigits[] = {"", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
  std::string out;
  for (int w : words) {
    switch (w) {
      case kTen: out += "สิบ"; break;
      case kHundred: out += "ร้อย"; break;
      case kThousand: out += "พัน"; break;
      case kTenThousand: out += "หมื่น"; break;
      case kHundredThousand: out += "แสน"; break;
      case kMillion: out += "ล้าน"; break;
      case kFinalOne: out += "เอ็ด"; break;
      case kYi: out += "ยี่"; break;
      default: out += kDigits[w]; break;
    }
  }
  return out;
}

}  // namespace

std::string bahtText(double amount) {
  const double value = std::fabs(xbase::roundHalfAway(amount, 2));
  if (value == 0 || !std::isfinite(value)) return "";
  const auto cents = static_cast<long long>(std::llround(value * 100));
  std::vector<int> baht, satang;
  wholeNumber(cents / 100, baht);
  belowMillion(cents % 100, satang);
  std::string out = "(" + wordsText(baht);
  if (value >= 1) out += "บาท";
  out += wordsText(satang);
  out += satang.empty() ? "ถ้วน)" : "สตางค์)";
  return thai(out);
}

std::vector<int> spokenNumber(double amount, bool closing) {
  std::vector<int> files;
  if (amount <= 0 || !std::isfinite(amount)) files.push_back(0);
  else wholeNumber(static_cast<long long>(std::min(std::trunc(amount), 1e15)), files);
  if (closing) files.push_back(21);
  return files;
}

}  // namespace common
