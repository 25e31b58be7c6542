set(dir "${PROJECT_SOURCE_DIR}/tests/common/vezodazi_zazivu/helpers")
radodora_test(test_common_rendering LABEL subsystem-12
  SOURCES
    "${dir}/test_markdown_commands.cpp"
    "${dir}/test_markdown_it_js.cpp"
    "${dir}/test_markdown_fixtures.cpp"
    "${dir}/test_markdown_renderer.cpp"
    "${dir}/test_remark_js.cpp"
    "${dir}/RenderingTestSupport.cpp"
  LIBS common_rendering)
# The engine tests load the staged script files.
add_dependencies(test_common_rendering radodora_js_resources)
