zarvel_sources(zarvel_platform_physics ${CMAKE_CURRENT_LIST_DIR})
# Bullet stays private: no public header of the engine layer names a Bullet type.
pkg_check_modules(ZARVEL_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(zarvel_platform_physics PRIVATE PkgConfig::ZARVEL_BULLET)
