# The sky view window: a Qt widget that draws the state the sky library makes
# (src/sky). Kept as a library of its own; the program links it with the windows.
add_library(sky_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SkyViewPainter.cpp ${CMAKE_CURRENT_LIST_DIR}/SkyViewPainter.h
  ${CMAKE_CURRENT_LIST_DIR}/SkyViewWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/SkyViewWindow.h)
set_target_properties(sky_ui PROPERTIES AUTOMOC ON)
target_include_directories(sky_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sky_ui PUBLIC Qt6::Widgets sky_core common_core)
