# Build settings: branding, start mode, built-in servers and deployment values.
# They reach the code through one generated source file (declared in
# src/qzm_build_settings.h), so that changing one recompiles that file alone.
set(QZM_THEME "DumoSelkoClientes" CACHE STRING "Theme compiled into the player")
set(QZM_START_MODE "STARTMODE_AUTOLOGIN" CACHE STRING
    "Start mode: STARTMODE_AUTOLOGIN (the theme's own), STARTMODE_LOGIN or STARTMODE_CATALOG")
set(QZM_AUTOLOGIN_USER "demo" CACHE STRING "Account of the auto-login start mode")
set(QZM_AUTOLOGIN_PASSWORD "demo" CACHE STRING "Password of the auto-login account (secret)")
set(QZM_AUTOLOGIN_SERVER "Local" CACHE STRING "Server label of the auto-login start mode")
set(QZM_SINGLE_CATALOG_SERVER "Local" CACHE STRING "Server label of the single-catalog mode")
set(QZM_SINGLE_CATALOG_ID "7201" CACHE STRING "Scheduler id of the single-catalog mode")
# Built-in servers: entries separated by ';', fields label|server|port|web|app, then optionally
# |enabled|seleccionado ("true"/"false"; defaults: enabled, and only the first entry selected)
set(QZM_SERVERS "Local|127.0.0.1|8118|JVT|webQzm" CACHE STRING "Built-in server list")
set(QZM_PASS_LEGACY_KEY "qzm-legacy-key" CACHE STRING "Key of the older scrambled offline password form (secret)")
set(QZM_FACEBOOK_APP_ID "0" CACHE STRING "Facebook application id")
set(QZM_FACEBOOK_SITE "https://www.facebook.com" CACHE STRING "Site address handed to the Facebook client at sign-out")
set(QZM_FACEBOOK_GRAPH "https://graph.facebook.com" CACHE STRING "Facebook Graph API base address")
set(QZM_FACEBOOK_DIALOG "https://www.facebook.com" CACHE STRING "Address of the Facebook sign-in dialog")
set(QZM_PLUGIN_NATIVEUTILS "com.nativeutils.NativeUtilsExtension" CACHE STRING "Mail/home native plug-in id")
set(QZM_PLUGIN_VIDEO "com.qorvane.VideoExtension" CACHE STRING "Android video overlay plug-in id")
set(QZM_PLUGIN_PDF "com.qorvane.PDFExtension" CACHE STRING "Android PDF overlay plug-in id")
set(QZM_PLUGIN_BACKUP "com.qorvane.BackupExclusion" CACHE STRING "iOS backup-exclusion plug-in id")
set(QZM_PLUGIN_MAILCOMPOSER "com.qorvane.MailComposer" CACHE STRING "iOS mail-composer plug-in id")
set(QZM_PLUGIN_SHARESHEET "com.qorvane.ShareSheet" CACHE STRING "Android share-sheet plug-in id")
set(QZM_APP_ID "com.qorvane.player" CACHE STRING "Application id")

set(QZM_APP_VERSION ${PROJECT_VERSION})
set(QZM_BUILD_SETTINGS_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/qzm_build_settings.cpp.in)
set(QZM_BUILD_SETTINGS_SOURCE ${CMAKE_BINARY_DIR}/generated/qzm_build_settings.cpp)
configure_file(${QZM_BUILD_SETTINGS_TEMPLATE} ${QZM_BUILD_SETTINGS_SOURCE} @ONLY)
# the header of older build folders would shadow the declarations
file(REMOVE ${CMAKE_BINARY_DIR}/generated/qzm_build_settings.h)

# Writes the settings source of another build into out, with the settings
# given as NAME=VALUE changed, for programs that stand for that build.
function(qzm_write_build_settings out)
  foreach(setting IN LISTS ARGN)
    string(FIND "${setting}" "=" eq)
    string(SUBSTRING "${setting}" 0 ${eq} name)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${setting}" ${eq} -1 value)
    set(${name} "${value}")
  endforeach()
  configure_file(${QZM_BUILD_SETTINGS_TEMPLATE} ${out} @ONLY)
endfunction()
