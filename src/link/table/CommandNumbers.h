/*
 * Gives names to two separate sets of numbers as compile-time constants. A CommandNumber is looked
 * up in the loaded brand table, while a RequestCode is itself what goes on the wire, so one must
 * not be passed where the other is expected, even where the values agree.
 */
#pragma once

// The numbers the program speaks to the box by, in one place.

// Keys of the brand command tables (CanonCMD / NikonCMD): a number names a
// command, the table gives its wire code and content. Getters are 40xx,
// setters 50xx.
namespace CommandNumber {
// 1020 and 1040 also occur in RequestCode, as ZoomPosition and ShootingMode. Here they are table
// keys, so the code sent is the one the table gives.
inline constexpr long ZoomPosition = 1020;
inline constexpr long ShootingModeQuery = 1040;
inline constexpr long BatteryLevel = 3001;

inline constexpr long GetShootingProgram = 4001;
inline constexpr long GetAperture = 4002;
inline constexpr long GetShutterSpeed = 4003;
inline constexpr long GetIso = 4004;
// The five-digit keys extend 4004 by one digit. CommandTable looks a key up by its whole decimal
// text, so "40041" and "4004" are unrelated entries.
inline constexpr long GetNikonAutoIso = 40041;
inline constexpr long GetNikonIso = 40042;
inline constexpr long GetExposureCompensation = 4005;
inline constexpr long GetFocusMode = 4006;
inline constexpr long GetMeteringMode = 4007;
inline constexpr long GetDriveMode = 4008;
inline constexpr long GetWhiteBalance = 4009;
inline constexpr long GetImageFormat = 4010;
inline constexpr long GetAutofocus = 4011;
inline constexpr long GetFocusPosition = 4014;
inline constexpr long GetLiveViewSelector = 4015;
inline constexpr long GetBurstNumber = 4020;

// Many setters are their getter plus 1000, as 4002 and 5002 for the aperture, but this cannot be
// relied on: 4015 is GetLiveViewSelector while 5015 is SaveToCard.
inline constexpr long SetShootingProgram = 5001;
inline constexpr long SetAperture = 5002;
inline constexpr long SetShutterSpeed = 5003;
inline constexpr long SetIso = 5004;
// Pairs with GetNikonIso. BracketingProgram takes the switch for automatic ISO from
// ExposureControlRule instead.
inline constexpr long SetNikonIso = 50042;
inline constexpr long SetExposureCompensation = 5005;
inline constexpr long SetMeteringMode = 5007;
inline constexpr long SetDriveMode = 5008;
inline constexpr long SetWhiteBalance = 5009;
inline constexpr long SetImageFormat = 5010;
inline constexpr long SetAutofocus = 5011;
inline constexpr long ManualFocusDrive = 5012;
inline constexpr long SetFocusPosition = 5014;
inline constexpr long SaveToCard = 5015;
inline constexpr long SetBurstNumber = 5020;
} // namespace CommandNumber

// Fixed wire request codes, sent as they are without a table.
namespace RequestCode {
// The codes have gaps, such as 1005 and 1009 to 1011, so they must not be treated as a continuous
// range.
inline constexpr long Detection = 1001;
inline constexpr long Summary = 1002;
inline constexpr long PropertyGet = 1003;
inline constexpr long PropertySet = 1004;
inline constexpr long Release = 1006;
inline constexpr long StartLiveView = 1007;
inline constexpr long EndLiveView = 1008;
inline constexpr long Thumbnail = 1012;
inline constexpr long FullFile = 1013;
inline constexpr long DeleteFile = 1014;
inline constexpr long AddTimeLapse = 1015;
inline constexpr long CancelTimeLapse = 1016;
inline constexpr long TimeLapseState = 1017;
inline constexpr long FirmwareVersion = 1018;
inline constexpr long FirmwareImage = 1019;
inline constexpr long ZoomPosition = 1020;
inline constexpr long AutofocusAreaFrame = 1021;
inline constexpr long MovieModeOn = 1022;
inline constexpr long MovieModeOff = 1023;
inline constexpr long MovieRecordStart = 1024;
inline constexpr long MovieRecordStop = 1025;
inline constexpr long MovieFrame = 1026;
inline constexpr long EventList = 1027;
inline constexpr long FirmwareMD5 = 1029;
inline constexpr long BulbProgramOn = 1030;
inline constexpr long BulbProgramOff = 1031;
inline constexpr long BulbOpen = 1032;
inline constexpr long BulbClose = 1033;
inline constexpr long ContinuousStart = 1034;
inline constexpr long ContinuousStop = 1035;
inline constexpr long TriggerRelease = 1036;
inline constexpr long FileList = 1038;
inline constexpr long LiveViewZoom = 1039;
inline constexpr long ShootingMode = 1040;
inline constexpr long DeviceVersion = 1047;
inline constexpr long NetworkList = 1101;
inline constexpr long JoinNetwork = 1102;
inline constexpr long LeaveNetwork = 1103;
inline constexpr long JoinedNetwork = 1104;
} // namespace RequestCode
