// Direct key builders for the index keys that yards use most: key texts made only of fields of
// the indexed table joined by "+", each bare (a character field, or a date field standing
// alone), in DTOS() (a date field), UPPER() (a character field) or STR() (a numeric field, with
// an optional width and decimals). Such a key is built by copying the field bytes of the
// record, which gives exactly what the evaluated expression gives, without evaluating it.
#pragma once

#include <string>

#include "xbase/work_area.h"

namespace xbase {

// The builder for text on the table open in area, or an empty function when the text is not
// of that simple form (the caller then compiles and evaluates the expression).
KeyFunction directKeyBuilder(const std::string& text, const WorkArea& area);

}  // namespace xbase
