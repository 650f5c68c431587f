# The LV2 bundle beyond what the framework writes: the plug-in's class, and the factory presets,
# written into the bundle by velmor-lv2-presets right after the framework's metadata step.
target_compile_definitions(VelmorDevuruVO_LV2 PRIVATE JUCE_LV2_PLUGIN_CLASS="lv2:FilterPlugin")

add_executable(velmor-lv2-presets ${PROJECT_SOURCE_DIR}/tools/lv2presets/Lv2PresetsMain.cpp)
target_link_libraries(velmor-lv2-presets PRIVATE velmor_plugin_code)

# The tool builds a processor, which reads the user's presets: it gets an empty home of its own.
set(velmor_lv2_presets_home ${CMAKE_CURRENT_BINARY_DIR}/lv2-presets-home)
file(MAKE_DIRECTORY ${velmor_lv2_presets_home})
add_dependencies(VelmorDevuruVO_LV2 velmor-lv2-presets)
add_custom_command(TARGET VelmorDevuruVO_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env HOME=${velmor_lv2_presets_home}
        $<TARGET_FILE:velmor-lv2-presets> $<TARGET_FILE_DIR:VelmorDevuruVO_LV2> ${VELMOR_LV2_URI}
    VERBATIM)
# A new tool rewrites the presets: the bundle is linked again, which runs both steps again.
set_property(TARGET VelmorDevuruVO_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:velmor-lv2-presets>)
