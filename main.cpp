/*
 * Runs quill on the system's files and exits with its result.
 */
#include "driver/run.h"

int main(int argc, char** argv) {
  return quill::RunQuill(quill::SystemFiles(), argc, argv);
}
