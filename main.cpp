#include "driver/run.h"

int main(int argc, char** argv) { return quill::RunQuill(argc, argv); }
