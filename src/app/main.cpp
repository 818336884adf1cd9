// The console program: runs recordings as a batch without any window.
#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"MORVELAN: detection of postsynaptic currents in ABF recordings"};
    app.set_version_flag("--version", std::string("morvelan ") + MORVELAN_VERSION);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
