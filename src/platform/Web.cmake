# The browser platform (emscripten only), included by CMakeLists.txt beside it. Each backend brings
# the JavaScript library that it needs to the program that links it.

# Display surface: a WebGL canvas with key events, and the fixed-function GL calls that
# emscripten's emulation lacks or takes differently.
add_library(show_display_web STATIC DisplayWeb.cpp GlWeb.cpp)
target_link_libraries(show_display_web PUBLIC show_platform)
target_link_options(show_display_web INTERFACE
    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/GlWeb.js"
    -sLEGACY_GL_EMULATION=1 -sMAX_WEBGL_VERSION=2)

# Sound layer over Web Audio: files decoded by the browser, at most the init's channel count of
# them playing at once.
add_library(show_sound_web STATIC SoundWeb.cpp)
target_link_libraries(show_sound_web PUBLIC show_platform)
target_link_options(show_sound_web INTERFACE
    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/SoundWeb.js"
    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/SoundStreamWeb.js")

# The page: animation frames, URL parameters, files fetched beside the page or from a pack, the
# start gesture, title and screens.
add_library(show_page_web STATIC PageWeb.cpp)
target_link_libraries(show_page_web PUBLIC show_platform)
target_link_options(show_page_web INTERFACE
    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/PageWeb.js"
    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/PageRequestWeb.js"
    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/PageFetchWeb.js")

# The programs that link these relink when a JavaScript library changes (web/CMakeLists.txt).
set_property(GLOBAL APPEND PROPERTY SHOW_WEB_JS_LIBRARIES
    ${CMAKE_CURRENT_SOURCE_DIR}/GlWeb.js ${CMAKE_CURRENT_SOURCE_DIR}/SoundWeb.js
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundStreamWeb.js ${CMAKE_CURRENT_SOURCE_DIR}/PageWeb.js
    ${CMAKE_CURRENT_SOURCE_DIR}/PageRequestWeb.js ${CMAKE_CURRENT_SOURCE_DIR}/PageFetchWeb.js)
