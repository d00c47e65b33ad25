// The standard functions of xBase that stored expressions use, registered by group.
#pragma once

namespace xbase {

class Runtime;

void registerTextFunctions(Runtime& rt);
void registerNumberFunctions(Runtime& rt);
void registerDateFunctions(Runtime& rt);
void registerTableAndTypeFunctions(Runtime& rt);

}  // namespace xbase
