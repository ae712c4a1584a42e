# Sanitiser builds of the whole tree (scripts/test --sanitize=MODE). JUCE compiles into the shared
# code, so it is instrumented along with our own code, and the bundles the host tests load are too.
#   address: AddressSanitizer with UndefinedBehaviorSanitizer; with clang also libFuzzer's coverage
#            instrumentation, so the fuzz targets are real fuzzers in this same build
#   thread:  ThreadSanitizer

set(VELOR_SANITIZE "" CACHE STRING "Sanitisers to build with: address, thread or nothing")
set_property(CACHE VELOR_SANITIZE PROPERTY STRINGS "" address thread)

set(VELOR_FUZZERS OFF)
set(sanitizers)
if(VELOR_SANITIZE STREQUAL "address")
    set(sanitizers -fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(VELOR_FUZZERS ON)
    endif()
elseif(VELOR_SANITIZE STREQUAL "thread")
    set(sanitizers -fsanitize=thread)
elseif(NOT VELOR_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VELOR_SANITIZE is '${VELOR_SANITIZE}'; use address, thread or nothing")
endif()

if(sanitizers)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
    if(VELOR_FUZZERS)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
    # Line tables are enough for the reports' stack traces and keep the instrumented build small.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
    else()
        set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    endif()
endif()
