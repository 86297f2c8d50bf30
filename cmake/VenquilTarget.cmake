# Shared compile settings for every target of our own code.

# Unity builds glue a library's or test binary's sources into batches, so that the heavy headers (Qt,
# nlohmann JSON, GoogleTest) are parsed and their templates instantiated once per batch instead of once
# per file. File-local names must therefore be unique within a target.
option(VENQUIL_UNITY_BUILD "Compile sources in unity batches" ON)
set(VENQUIL_UNITY_BATCH_SIZE 64 CACHE STRING "Sources per unity batch")

# A batch takes up to about 2.5 GB to compile (3.5 GB with the sanitizers): Ninja runs no more of our compiles
# at once than the memory holds (one per 3 GB, or 4.5 GB), whatever -j says; the code generators and the
# linker run beside them.
cmake_host_system_information(RESULT _venquil_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
if(VENQUIL_SANITIZE)
    math(EXPR VENQUIL_COMPILE_POOL_SIZE "${_venquil_memory_mb} / 4608")
else()
    math(EXPR VENQUIL_COMPILE_POOL_SIZE "${_venquil_memory_mb} / 3072")
endif()
if(VENQUIL_COMPILE_POOL_SIZE LESS 1)
    set(VENQUIL_COMPILE_POOL_SIZE 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS venquil_compile=${VENQUIL_COMPILE_POOL_SIZE})

# Precompiled headers: the library and Qt headers every target uses, parsed (and their common templates
# instantiated) once per target instead of once per batch. Only the build that compiles every file for
# checking turns them on; the include check (scripts/check_includes.py) compiles each file without them.
option(VENQUIL_PRECOMPILE_HEADERS "Precompile the common library headers" OFF)
set(VENQUIL_PCH_COMMON <algorithm> <chrono> <functional> <map> <memory> <optional> <stdexcept> <string>
    <utility> <variant> <vector> <QByteArray> <QDateTime> <QFuture> <QHash> <QObject> <QPointer> <QPromise>
    <QSet> <QString> <QStringList> <QVariant> <nlohmann/json.hpp>)
# Only for targets that see the coroutine library (through the core library or directly).
set(VENQUIL_PCH_COROUTINES <QCoroTask> <QCoroFuture>)

# A faster linker when one is installed: mold, else lld, else the default.
find_program(VENQUIL_MOLD mold)
find_program(VENQUIL_LLD ld.lld)
if(VENQUIL_MOLD)
    set(VENQUIL_LINKER_FLAG -fuse-ld=mold)
elseif(VENQUIL_LLD)
    set(VENQUIL_LINKER_FLAG -fuse-ld=lld)
endif()

function(venquil_configure_target target)
    # -Wno-subobject-linkage (GCC only): in a unity batch every source counts as an included file, so GCC
    # would warn about test fixtures and coroutine frames that use a file-local type.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                                             $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    if(VENQUIL_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(VENQUIL_SANITIZE)
        target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
        # GCC with the sanitizers at -O1 warns that Qt's moved-from string members in a std::variant "may be
        # used uninitialized" (a false positive of its flow analysis under instrumentation).
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    endif()
    if(VENQUIL_LINKER_FLAG)
        target_link_options(${target} PRIVATE ${VENQUIL_LINKER_FLAG})
    endif()
    if(VENQUIL_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VENQUIL_UNITY_BATCH_SIZE}
                                                   JOB_POOL_COMPILE venquil_compile)
    endif()
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
    # A folder adds headers its targets share through VENQUIL_PCH_EXTRA. A target compiled as one batch
    # parses them once anyway, so only targets of several batches get them.
    get_target_property(_sources ${target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.(cpp|cc)$")
    list(LENGTH _sources _source_count)
    if(VENQUIL_PRECOMPILE_HEADERS AND (_source_count GREATER VENQUIL_UNITY_BATCH_SIZE OR NOT VENQUIL_UNITY_BUILD))
        get_target_property(_links ${target} LINK_LIBRARIES)
        set(_pch ${VENQUIL_PCH_COMMON} ${VENQUIL_PCH_EXTRA})
        if(_links MATCHES "QCoro6::Core|venquil_(core|services|app|test)")
            list(APPEND _pch ${VENQUIL_PCH_COROUTINES})
        endif()
        target_precompile_headers(${target} PRIVATE ${_pch})
    endif()
endfunction()

# Sources of a layer are all .cpp files below its folder, so that adding a file needs no CMake edit.
function(venquil_glob_sources out dir)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    set(${out} ${_srcs} PARENT_SCOPE)
endfunction()
