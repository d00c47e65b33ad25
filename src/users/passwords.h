// Employee and merchant passwords are kept as salted slow hashes (libsodium's password hash,
// argon2id), never in a reversible form. A blank field means that no password is set.
#pragma once

#include <string>

namespace users {

// Passwords are typed as up to six characters and upper-cased; this gives the form that is
// hashed and compared (upper case, padded with blanks to six).
std::string normalizePassword(const std::string& typed);

// The encoded hash of a normalized password (starts with "$argon2"). Throws xbase::Error when
// the hash cannot be made (out of memory).
std::string hashPassword(const std::string& normalized);

enum class StoredPassword { None, Hash, Unknown };
// What a stored field holds: nothing (blanks), a hash of ours, or something else (the cipher of
// an old installation, which cannot be verified).
StoredPassword classifyStored(const std::string& stored);

// True only when stored is a hash of exactly this password.
bool verifyPassword(const std::string& stored, const std::string& normalized);

// The merchant's transfer password: a hash verifies with whole-text equality of the typed
// password; a plain value of an old table is compared whole, and an empty typed password
// never matches.
bool verifyTransferPassword(const std::string& stored, const std::string& typed);

}  // namespace users
