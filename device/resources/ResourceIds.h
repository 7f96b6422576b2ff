#pragma once
// Resource ids of the handheld program: menu, dialogs, controls, commands, strings,
// pictures and icons.

// Menu, accelerators, application icon and template string.
#define IDR_MAINFRAME 128
// The full edition's menu: menu 128 with Plan Medication in Features.
#define IDR_MAINFRAME_FULL 129

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_VESTA_FORM 101
#define IDD_BLOODPRESSURE 130
#define IDD_CHECKTEMPERATURE 131
#define IDD_VISITDOCTOR 132
#define IDD_TAKEMEDICINE 133
#define IDD_DOCTORLIST 134
#define IDD_MODIFYDOCTOR 135
#define IDD_MEDICATIONLIST 136
#define IDD_MEASURELIST 137
#define IDD_MODIFYMEDICATION 138
#define IDD_PLANMEDICATION 139  // full edition only

// Controls; like controls share an id across dialogs.
#define IDC_DATE 1000
#define IDC_TIME 1001
#define IDC_SYSTOLIC 1002
#define IDC_DIASTOLIC 1003
#define IDC_PULSE 1004
#define IDC_NOTES 1005
#define IDC_VALUE 1006
#define IDC_TYPE 1007        // temperature type and doctor type combo boxes
#define IDC_QUANTITY 1007    // quantity edit of the medication intake
#define IDC_DOCTOR 1008
#define IDC_MEDICATION 1010
#define IDC_REPORTLIST 1011  // report list of the home view
#define IDC_MEASURES 1011    // list box of the measure list
#define IDC_EDIT 1012
#define IDC_DELETE 1013
#define IDC_MEASURE 1013     // measure static of the medication intake
#define IDC_CLOSE 1014       // Close button of the home view
#define IDC_NAME 1014
#define IDC_DOCTORTYPE 1015
#define IDC_ADDRESS 1016
#define IDC_PHONE 1017
#define IDC_CELLULAR 1018
#define IDC_NEW 1019
#define IDC_ADD 1019
#define IDC_MEASURECOMBO 1020
#define IDC_SAVEMEASURE 1020
#define IDC_ENTERMEASURE 1023
#define IDC_FIRST 1028
#define IDC_PREVIOUS 1029
#define IDC_NEXT 1030
#define IDC_REMIND 1030
#define IDC_LAST 1031
#define IDC_BEFORE 1031
#define IDC_CHECKBLOODPRESSURE 1034
#define IDC_CHECKTEMPERATURE 1035
#define IDC_TAKEMEDICATION 1036
#define IDC_NEWAPPOINTMENT 1037
#define IDC_ABOUTNOTE 1038
// The Plan Medication dialog's own controls.
#define IDC_TIMES 1039
#define IDC_DAYS 1040
#define IDC_UNTIL 1041
#define IDC_UNTILDATE 1042
#define IDC_WITHDRAW 1043

// Commands (the framework's About 57664 and Exit 57665 come with it).
#define ID_FEATURES_CHECKBLOODPRESSURE 32772
#define ID_FEATURES_CHECKTEMPERATURE 32773
#define ID_FEATURES_VISITDOCTOR 32774
#define ID_FEATURES_TAKEMEDICATION 32775
#define ID_REPORTS_VIEWBLOODPRESSURE 32776
#define ID_REPORTS_VIEWTEMPERATURE 32777
#define ID_DATABASE_DOCTORS 32778
#define ID_DATABASE_MEDICATIONS 32779
#define ID_DATABASE_MEASURES 32780
#define ID_REPORTS_VIEWAPPOINTMENTS 32781
#define ID_REPORTS_MEDICATIONSCHEDULE 32782
#define ID_FEATURES_PLANMEDICATION 32783  // full edition only

// String table.
#define IDS_ARE_YOU_SURE 61204
#define IDS_INVALID_TEMPERATURE 61206
#define IDS_DEFINE_DOCTORS_FIRST 61207
#define IDS_DEFINE_MEDICATIONS_FIRST 61208
#define IDS_NO_APPOINTMENTS 61209
#define IDS_NO_BLOOD_PRESSURE 61210
#define IDS_NO_MEDICATIONS_TO_TAKE 61211
#define IDS_NO_TEMPERATURE 61212
#define IDS_TAP_NEW_DOCTOR 61213
#define IDS_ENTER_DOCTOR_NAME 61214
#define IDS_SPECIFY_MEDICATION_NAME 61215

// Pictures (8 bits per pixel).
#define IDB_TAKEMEDICINE 141
#define IDB_VISITDOCTOR 150
#define IDB_MEASURELIST 152
#define IDB_MEDICATIONLIST 153
#define IDB_BLOODPRESSURE 154
#define IDB_CHECKTEMPERATURE 155

// Icons.
#define IDI_HERONWAY 140
#define IDI_PREVIOUS 144
#define IDI_FIRST 145
#define IDI_LAST 146
#define IDI_NEXT 147
#define IDI_EDIT 148
#define IDI_NEW 149
