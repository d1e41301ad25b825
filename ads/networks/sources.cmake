# Every network folder registers itself through register_<folder>_types() in its register.cpp.
# The calls are written from the folders found here, so a new network is only its folder.
file(GLOB network_registrations CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/register.cpp)
set(network_declarations "")
set(network_calls "")
foreach(registration ${network_registrations})
  get_filename_component(network_dir ${registration} DIRECTORY)
  get_filename_component(network ${network_dir} NAME)
  string(APPEND network_declarations "void register_${network}_types();\n")
  string(APPEND network_calls "    register_${network}_types();\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/register_networks.cpp.in
  ${CMAKE_CURRENT_BINARY_DIR}/networks/register_networks.cpp @ONLY)
target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/networks/register_networks.cpp)
