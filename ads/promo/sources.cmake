target_sources(ads_layer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/register_promo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ad_icon_shower.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen_inters_controller.cpp)
