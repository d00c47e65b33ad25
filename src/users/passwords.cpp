/*
 * Turns typed passwords into libsodium argon2 hash strings and checks typed text against a stored
 * field. The field is classified first by its "$argon2" prefix, so blanks and older values never
 * reach the verifier. libsodium is initialised once, on the first call that hashes or verifies.
 */
#include "users/passwords.h"

#include "xbase/error.h"

#include <sodium.h>

#include <stdexcept>

#include "platform/host_path.h"

namespace users {

namespace {
void initSodium() {
  // The static runs sodium_init only once; when it failed, every later call throws again.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw xbase::Error(xbase::languageError(xbase::kErrMem, 9001, "the password library could not be initialised", "password"));
}

std::string rtrim(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
}  // namespace

std::string normalizePassword(const std::string& typed) {
  // Only the first six bytes count: "secret99" becomes "SECRET" and "abc" becomes "ABC   ".
  std::string p = platform::asciiUpper(typed.substr(0, 6));
  p.resize(6, ' ');
  return p;
}

std::string hashPassword(const std::string& normalized) {
  initSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, normalized.data(), normalized.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw xbase::Error(xbase::languageError(xbase::kErrMem, 9002, "a password hash could not be made (out of memory)", "password"));
  return out;
}

StoredPassword classifyStored(const std::string& stored) {
  std::string s = rtrim(stored);
  if (s.empty()) return StoredPassword::None;
  if (s.rfind("$argon2", 0) == 0) return StoredPassword::Hash;
  return StoredPassword::Unknown;
}

bool verifyPassword(const std::string& stored, const std::string& normalized) {
  if (classifyStored(stored) != StoredPassword::Hash) return false;
  initSodium();
  // Trailing blanks that pad the fixed-width field are removed before the hash string is parsed.
  std::string s = rtrim(stored);
  return crypto_pwhash_str_verify(s.c_str(), normalized.data(), normalized.size()) == 0;
}

bool verifyTransferPassword(const std::string& stored, const std::string& typed) {
  // The typed text is trimmed but neither upper-cased nor cut to six, unlike normalizePassword.
  std::string t = rtrim(typed);
  if (t.empty()) return false;
  switch (classifyStored(stored)) {
    case StoredPassword::Hash: {
      initSodium();
      std::string s = rtrim(stored);
      return crypto_pwhash_str_verify(s.c_str(), t.data(), t.size()) == 0;
    }
    case StoredPassword::Unknown: return rtrim(stored) == t;
    case StoredPassword::None: return false;
  }
  return false;
}

}  // namespace users
