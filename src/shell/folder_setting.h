// The folders of the "Path" settings as the operator types them. A folder with a drive letter
// ("d:\data\") names a drive of the installation and is kept in upper case, as installations
// write them; a folder of this host ("/srv/yard/tables/", ".\work\") is kept as typed, since a
// disk that tells case apart would not find "/SRV/YARD/TABLES/".
#pragma once

#include <string>

namespace shell {

// The folder as it is kept: blanks around it removed, upper case only with a drive letter.
std::string folderAsKept(const std::string& typed);

// A folder is complete when it ends in its separator: "\" or, on this host, "/".
bool folderComplete(const std::string& typed);

}  // namespace shell
