#include "driver/run.h"

namespace quill {

int RunQuill(int, char**) { return 0; }

}  // namespace quill
