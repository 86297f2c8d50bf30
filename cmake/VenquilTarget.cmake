# Shared compile settings for every target of our own code.
function(venquil_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(VENQUIL_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(VENQUIL_SANITIZE)
        target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
endfunction()

# Sources of a layer are all .cpp files below its folder, so that adding a file needs no CMake edit.
function(venquil_glob_sources out dir)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    set(${out} ${_srcs} PARENT_SCOPE)
endfunction()
