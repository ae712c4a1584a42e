#include "FuzzSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// Runs a fuzz target over the files and folders it is given, once each, without libFuzzer: the
// seed corpus and the kept crash inputs stay regression tests in every build.
int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path (argv[i]);
        if (std::filesystem::is_directory (path))
        {
            for (const auto& entry : std::filesystem::directory_iterator (path))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else if (std::filesystem::is_regular_file (path))
        {
            inputs.push_back (path);
        }
        else
        {
            std::cerr << "no such input: " << path << "\n";
            return 1;
        }
    }

    std::sort (inputs.begin(), inputs.end());
    for (const auto& path : inputs)
    {
        std::ifstream stream (path, std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        std::cout << "running " << path.filename().string() << " (" << bytes.size() << " bytes)\n"
                  << std::flush;
        LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }

    std::cout << "ran " << inputs.size() << " inputs\n";
    return inputs.empty() ? 1 : 0;
}
