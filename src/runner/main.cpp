#include "runner/runner_start.h"

int main(int argc, char** argv) {
    return venquil::runner::runVenquil(argc, argv);
}
