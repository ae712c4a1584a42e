# The warnings every target of ours compiles with. Targets link velor_warnings; the shared code,
# which also compiles JUCE's modules, sets the same options on our own sources only (velor_sources),
# so JUCE keeps its own flags.
add_library(velor_warnings INTERFACE)
target_compile_options(velor_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
