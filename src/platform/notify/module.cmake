# Reminders go through systemd user timers where the session has them, else a file.
zarvel_sources(zarvel_platform_notify ${CMAKE_CURRENT_LIST_DIR})
