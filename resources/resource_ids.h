/* Numeric ids of the calculator's resources: menu commands and dialog controls.
   Included by the resource script and by the C++ code of both front ends and the dialog logic. */
#ifndef NERLO_RESOURCE_IDS_H
#define NERLO_RESOURCE_IDS_H

/* Standard dialog commands (IDOK, IDCANCEL): OK buttons and the close box or Escape. */
#define IDC_OK 1
#define IDC_CANCEL 2

/* Menu NerloMenu */
#define IDM_EXIT 401
#define IDM_ABOUT 403
#define IDM_WAVES 409
#define IDM_CURRENTS 410
#define IDM_TIDES 411
#define IDM_PROPERTIES 412
#define IDM_CONVERSIONS 413
#define IDM_GEOPHYSICS 414
#define IDM_COMPACTION 415
#define IDM_STATION 416
#define IDM_LINEAR_REGRESSION 418
#define IDM_SPECTRAL_ANALYSIS 419
#define IDM_CLUSTER_ANALYSIS 420
#define IDM_GENERAL_STATISTICS 421

/* Dialog PhWater: the properties dialog */
#define IDC_PROPERTY_LIST 103
#define IDC_PRESSURE 108
#define IDC_TEMPERATURE 109
#define IDC_SALINITY 110
#define IDC_PRESSURE_LABEL 111
#define IDC_TEMPERATURE_LABEL 112
#define IDC_SALINITY_LABEL 113
#define IDC_EXECUTE 114
#define IDC_INPUT_GROUP 115
#define IDC_SETTINGS 116
#define IDC_HELP_BUTTON 117
#define IDC_RESULT_GROUP 118
#define IDC_RESULT 119
#define IDC_PROPERTIES_EXIT 151

/* Dialog PhConfig: the method settings dialog */
#define IDC_EOS_METHOD 156
#define IDC_LAPSE_RATE_METHOD 157
#define IDC_SOUND_SPEED_METHOD 158
#define IDC_MAX_DENSITY_METHOD 159
#define IDC_EOS_GROUP 162
#define IDC_LAPSE_RATE_GROUP 163
#define IDC_SOUND_SPEED_GROUP 164
#define IDC_MAX_DENSITY_GROUP 165

/* Dialog PhHelp: the property help dialog */
#define IDC_HELP_LITERATURE 133
#define IDC_HELP_LITERATURE_LABEL 134
#define IDC_HELP_DEFINITION_LABEL 140
#define IDC_HELP_DEFINITION 141
#define IDC_HELP_UNIT_LABEL 144
#define IDC_HELP_UNIT 145

/* Dialog AboutNerlo */
#define IDC_ABOUT_TITLE 146
#define IDC_ABOUT_VERSION 147
#define IDC_ABOUT_AUTHOR 148
#define IDC_ABOUT_CONTACT 149
#define IDC_ABOUT_ICON 150

#ifndef RC_INVOKED
/* Resource names, as the window system looks them up. */
#define NERLO_TEMPLATE_PROPERTIES "PhWater"
#define NERLO_TEMPLATE_SETTINGS "PhConfig"
#define NERLO_TEMPLATE_HELP "PhHelp"
#define NERLO_TEMPLATE_ABOUT "AboutNerlo"
#define NERLO_MENU_NAME "NerloMenu"
#define NERLO_ICON_NAME "NerloIcon"
#endif

#endif
