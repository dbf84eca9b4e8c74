// One run of quill, from the banner to the exit code.
#pragma once

namespace quill {

// Runs quill with the process's command line; returns the exit code.
int RunQuill(int argc, char** argv);

}  // namespace quill
