<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Localizable</name>
    <message>
        <source>Computer Word Mac</source>
        <translation>your Mac</translation>
    </message>
    <message>
        <source>Computer Word</source>
        <translation>this computer</translation>
    </message>
    <message>
        <source>No ZUNO Remote</source>
        <translation>No ZUNO Remote found</translation>
    </message>
    <message>
        <source>Bulb Exposure Length</source>
        <translation>Exposure length</translation>
    </message>
    <message>
        <source>Exposure Elapsed Time</source>
        <translation>Elapsed exposure time</translation>
    </message>
    <message>
        <source>Box Connection Lost</source>
        <translation>The connection to the box was lost</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>No camera connected</translation>
    </message>
    <message>
        <source>No Camera Detected</source>
        <translation>No camera detected</translation>
    </message>
    <message>
        <source>Capture Failed Title</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Capture Failed Content</source>
        <translation>The camera could not take the picture. Check that it is switched on, has a card and can focus, then try again.</translation>
    </message>
    <message>
        <source>Thumbnails of captured images</source>
        <translation>Thumbnails of captured images</translation>
    </message>
    <message>
        <source>Picture Brought In</source>
        <translation>1 picture taken while disconnected was brought in</translation>
    </message>
    <message>
        <source>Pictures Brought In</source>
        <translation>%1 pictures taken while disconnected were brought in</translation>
    </message>
    <message>
        <source>Download Waiting</source>
        <translation>1 download waiting</translation>
    </message>
    <message>
        <source>Downloads Waiting</source>
        <translation>%1 downloads waiting</translation>
    </message>
    <message>
        <source>Download Last Failure</source>
        <translation>the last failed: %1</translation>
    </message>
    <message>
        <source>Movie Wrong Mode</source>
        <translation>Set the camera's mode dial or switch to movie before recording a movie.</translation>
    </message>
    <message>
        <source>True download photo</source>
        <translation>Download this picture to {computer}?</translation>
    </message>
    <message>
        <source>True delete photo</source>
        <translation>Delete the selected pictures from the camera's card? This cannot be undone.</translation>
    </message>
    <message>
        <source>Attention Title</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Download Failed</source>
        <translation>The picture could not be downloaded from the camera.</translation>
    </message>
    <message>
        <source>Success Down</source>
        <translation>The pictures have been saved to your download folder.</translation>
    </message>
    <message>
        <source>Delete OK</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete True</source>
        <translation>The pictures have been deleted from the camera.</translation>
    </message>
    <message>
        <source>Delete Fail</source>
        <translation>The pictures could not be deleted from the camera.</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>True</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Shooting Mode</source>
        <translation>Shooting Mode</translation>
    </message>
    <message>
        <source>Shutter Speed</source>
        <translation>Shutter Speed</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Exposure Comp.</source>
        <translation>Exposure Comp.</translation>
    </message>
    <message>
        <source>White Balance</source>
        <translation>White Balance</translation>
    </message>
    <message>
        <source>Drive Mode</source>
        <translation>Drive Mode</translation>
    </message>
    <message>
        <source>Metering Mode</source>
        <translation>Metering Mode</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>Image Quality</translation>
    </message>
    <message>
        <source>Exposure Compensation</source>
        <translation>Exposure Compensation</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Shots</translation>
    </message>
    <message>
        <source>Shutter</source>
        <translation>Shutter Speed</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure Compensation</translation>
    </message>
    <message>
        <source>Time Lapse Number</source>
        <translation>Shot %1 of %2</translation>
    </message>
    <message>
        <source>Features Success Content</source>
        <translation>The series is complete.</translation>
    </message>
    <message>
        <source>Features Cancelled Content</source>
        <translation>The series was cancelled.</translation>
    </message>
    <message>
        <source>Time Lapse Start</source>
        <translation>Start after</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>hour suffix</source>
        <translation>h</translation>
    </message>
    <message>
        <source>minute suffix</source>
        <translation>min</translation>
    </message>
    <message>
        <source>second suffix</source>
        <translation>s</translation>
    </message>
    <message>
        <source>TimeLapse Error Message</source>
        <translation>Choose from 1 to 100000 frames and an interval longer than zero.</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Single Shot</translation>
    </message>
    <message>
        <source>Bracketing</source>
        <translation>Bracketing</translation>
    </message>
    <message>
        <source>Bulb Title</source>
        <translation>Bulb</translation>
    </message>
    <message>
        <source>Focus Stacking</source>
        <translation>Focus Stacking</translation>
    </message>
    <message>
        <source>Time Lapse</source>
        <translation>Time-Lapse</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>Movie</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Exif Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Exposure Time</source>
        <translation>Exposure Time</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Focal Length</source>
        <translation>Focal Length</translation>
    </message>
    <message>
        <source>EXIF Window Title</source>
        <translation>Picture Information</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>Open in Viewer</source>
        <translation>Open in Viewer</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Transfer Failed File</source>
        <translation>%1 could not be transferred: %2</translation>
    </message>
    <message>
        <source>Album Empty</source>
        <translation>There are no files on the camera&apos;s card.</translation>
    </message>
    <message>
        <source>Live View Frames Undecodable</source>
        <translation>The camera sends live-view frames that cannot be decoded.</translation>
    </message>
    <message>
        <source>Album Listing Failed</source>
        <translation>The camera&apos;s card could not be listed: %1</translation>
    </message>
    <message>
        <source>Album Selected Count</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>Delete Copy Name</source>
        <translation>%1 (a second copy on the card)</translation>
    </message>
    <message>
        <source>Delete More Files</source>
        <translation>… and %1 more (see the details)</translation>
    </message>
    <message>
        <source>Album Stopping</source>
        <translation>Stopping after this file…</translation>
    </message>
    <message>
        <source>Album Progress</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Album Cancelling</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>Album Progress Bytes</source>
        <translation>%1 of %2: %3 of %4 MB at %5 MB/s</translation>
    </message>
    <message>
        <source>Download Cancelled</source>
        <translation>The download was cancelled.</translation>
    </message>
    <message>
        <source>Download Cancelled Saved</source>
        <translation>%1 of %2 files were saved in the download folder.</translation>
    </message>
    <message>
        <source>Download Cancelled Not Saved</source>
        <translation>Not saved:
%1</translation>
    </message>
    <message>
        <source>EXIF No Data</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>EXIF Fetch Failed</source>
        <translation>The file could not be read from the camera.</translation>
    </message>
    <message>
        <source>EXIF No Data Page</source>
        <translation>This file carries no EXIF data.</translation>
    </message>
    <message>
        <source>Select a Network</source>
        <translation>Select a Network</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Other Network…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Join Others</source>
        <translation>Join…</translation>
    </message>
    <message>
        <source>Do you want to ignore network?</source>
        <translation>Disconnect the box from the network “%1”?</translation>
    </message>
    <message>
        <source>Do you want to forget the Password of SSID</source>
        <translation>Forget the saved password of “%1”?</translation>
    </message>
    <message>
        <source>Restart APP</source>
        <translation>The box is changing its network. Once {computer} is on the box's new network too, choose Reconnect to find the box there, or quit ZUNO Remote.</translation>
    </message>
    <message>
        <source>Reconnect Button</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>Quit Button</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation>Enter the password</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Other Network</source>
        <translation>Other Network</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Network Name</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>Current Version</source>
        <translation>Current Version</translation>
    </message>
    <message>
        <source>New Version</source>
        <translation>New Version</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>To Router</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Camera Title</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Firmware Title</source>
        <translation>Box Firmware</translation>
    </message>
    <message>
        <source>No Camera Error</source>
        <translation>No camera is connected to the box</translation>
    </message>
    <message>
        <source>No ZUNO Error</source>
        <translation>No ZUNO Remote box found</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Refresh Camera</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Firmware Footer</source>
        <translation>The box's firmware is up to date.</translation>
    </message>
    <message>
        <source>Has New Version</source>
        <translation>A newer firmware is available for the box.</translation>
    </message>
    <message>
        <source>GENERAL</source>
        <translation>GENERAL</translation>
    </message>
    <message>
        <source>LIVEVIEW</source>
        <translation>LIVE VIEW</translation>
    </message>
    <message>
        <source>Auto Thumbnails</source>
        <translation>Auto Thumbnails</translation>
    </message>
    <message>
        <source>Ignore RAW Thumbnails</source>
        <translation>Ignore RAW Thumbnails</translation>
    </message>
    <message>
        <source>Auto Download</source>
        <translation>Auto Download</translation>
    </message>
    <message>
        <source>Auto Rename</source>
        <translation>Auto Rename</translation>
    </message>
    <message>
        <source>Auto Focus</source>
        <translation>Autofocus Before Shooting</translation>
    </message>
    <message>
        <source>Photo Sort</source>
        <translation>Photo Sort</translation>
    </message>
    <message>
        <source>Ascend</source>
        <translation>Oldest First</translation>
    </message>
    <message>
        <source>Descend</source>
        <translation>Newest First</translation>
    </message>
    <message>
        <source>Focus Adjust</source>
        <translation>Focus Step</translation>
    </message>
    <message>
        <source>Clear Cache</source>
        <translation>Clear Cache</translation>
    </message>
    <message>
        <source>True Delete</source>
        <translation>Delete all cached thumbnails and pictures on this computer? The files on the camera are kept.</translation>
    </message>
    <message>
        <source>Liveview at startup</source>
        <translation>Live View at Startup</translation>
    </message>
    <message>
        <source>Keep liveview</source>
        <translation>Keep Live View</translation>
    </message>
    <message>
        <source>Live View Frame Rate</source>
        <translation>Live View Frame Rate</translation>
    </message>
    <message>
        <source>Frames Per Second</source>
        <translation>%1 frames per second</translation>
    </message>
    <message>
        <source>As Fast As The Box Sends</source>
        <translation>As fast as the box sends</translation>
    </message>
    <message>
        <source>Focus Peaking</source>
        <translation>Focus Peaking</translation>
    </message>
    <message>
        <source>PEAKING COLOR</source>
        <translation>Peaking Color</translation>
    </message>
    <message>
        <source>PEAKING LEVEL</source>
        <translation>Peaking Level</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>GRID COLOR</source>
        <translation>Grid Color</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>COLOR SPACE</source>
        <translation>Color Space</translation>
    </message>
    <message>
        <source>Burst Settings</source>
        <translation>Burst Settings</translation>
    </message>
    <message>
        <source>DownLoad Path</source>
        <translation>Download Folder</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>Firmware Alert</source>
        <translation>The box already runs firmware %1, which is current.</translation>
    </message>
    <message>
        <source>True Update</source>
        <translation>Update the box's firmware now? Keep the box powered and close to {computer} until the update is complete.</translation>
    </message>
    <message>
        <source>Countdown Message</source>
        <translation>Updating the box's firmware. Do not switch the box off. %1 s left.</translation>
    </message>
    <message>
        <source>Completed Content</source>
        <translation>The update is complete. The box restarts; connect to its network again.</translation>
    </message>
    <message>
        <source>Focus Step Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Focus Step Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Focus Step Large</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>Peaking Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Peaking Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Peaking Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Peaking Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Peaking Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Peaking High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Grid Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Grid Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Grid White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Histogram Luma</source>
        <translation>Luminance</translation>
    </message>
    <message>
        <source>Histogram RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Histogram Separate</source>
        <translation>Separate Channels</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Show in File Browser</source>
        <translation>Show in File Browser</translation>
    </message>
    <message>
        <source>Network Setup Later</source>
        <translation>Setting up the box's network comes in a later version.</translation>
    </message>
    <message>
        <source>Firmware Update Later</source>
        <translation>Updating the box's firmware comes in a later version.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Capture Workspace</source>
        <translation>Capture workspace</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>Camera Ready State</source>
        <translation>Camera connected: %1</translation>
    </message>
    <message>
        <source>Camera Properties</source>
        <translation>Camera properties</translation>
    </message>
    <message>
        <source>Feature Mode</source>
        <translation>Shooting program</translation>
    </message>
    <message>
        <source>Connection Title</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>File Menu</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Connection Menu</source>
        <translation>Connection…</translation>
    </message>
    <message>
        <source>Close Window Menu</source>
        <translation>Close Window</translation>
    </message>
    <message>
        <source>Quick Menu</source>
        <translation>Quick Menu</translation>
    </message>
    <message>
        <source>Preset Name</source>
        <translation>Preset name</translation>
    </message>
    <message>
        <source>Quick Menu Tip</source>
        <translation>Show or hide the exposure settings over live view</translation>
    </message>
    <message>
        <source>Quit Menu</source>
        <translation>Quit ZUNO Remote</translation>
    </message>
    <message>
        <source>View Menu</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Property Panel Menu</source>
        <translation>Show or Hide Camera Properties</translation>
    </message>
    <message>
        <source>Window Menu</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Minimize Menu</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Zoom Menu</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Full Screen Menu</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Help Menu</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>About Menu</source>
        <translation>About ZUNO Remote</translation>
    </message>
    <message>
        <source>About Qt Menu</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>About Text</source>
        <translation>ZUNO Remote %1

Remote control for Canon and Nikon cameras through the ZUNO Remote Wi-Fi box.

© 2026 the ZUNO Remote developers.

Built with these libraries, under their own licences:
Qt 6 (LGPL 3), OpenCV (Apache 2.0), exiv2 (GPL 2 or later), QtKeychain (BSD 3-clause), SQLite (public domain), libjpeg-turbo (IJG and BSD 3-clause).</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Choose Download Folder</translation>
    </message>
    <message>
        <source>Open Folder Failed</source>
        <translation>The folder “%1” could not be shown: no file browser could be started.</translation>
    </message>
    <message>
        <source>No Box Hint</source>
        <translation>Check that the box is switched on and that this computer is on the box’s Wi-Fi network, or on the network the box has joined. Then look again on the connection screen.</translation>
    </message>
    <message>
        <source>No Camera Hint</source>
        <translation>The box answers, but no camera does. Check that the camera is switched on and its USB cable is plugged into the box. Then look again on the connection screen.</translation>
    </message>
    <message>
        <source>View Unavailable</source>
        <translation>Not available in this version yet.</translation>
    </message>
    <message>
        <source>Searching Box</source>
        <translation>Looking for the box at %1…</translation>
    </message>
    <message>
        <source>Box Address</source>
        <translation>Box at %1</translation>
    </message>
    <message>
        <source>Box Silent</source>
        <translation>The box at %1 does not answer.</translation>
    </message>
    <message>
        <source>Search Cancelled</source>
        <translation>Stopped looking for the box at %1.</translation>
    </message>
    <message>
        <source>Firmware Screen Later</source>
        <translation>Updating comes with the firmware screen, in a later version.</translation>
    </message>
    <message>
        <source>Connecting To</source>
        <translation>Connecting to the box at %1…</translation>
    </message>
    <message>
        <source>Box Silent Hint</source>
        <translation>The box took the connection but sent no reply. Switch the box off and on again, then look again on the connection screen.</translation>
    </message>
    <message>
        <source>Search Cancelled Hint</source>
        <translation>Look again on the connection screen when the box is ready.</translation>
    </message>
    <message>
        <source>Live View</source>
        <translation>Live View</translation>
    </message>
    <message>
        <source>Live View Switch Tip</source>
        <translation>Switch live view on or off</translation>
    </message>
    <message>
        <source>AF</source>
        <translation>AF</translation>
    </message>
    <message>
        <source>Autofocus Tip</source>
        <translation>Focus automatically at the focus point</translation>
    </message>
    <message>
        <source>Focus Nearer Tip</source>
        <translation>Drive the focus nearer (hold to keep driving)</translation>
    </message>
    <message>
        <source>Focus Farther Tip</source>
        <translation>Drive the focus farther (hold to keep driving)</translation>
    </message>
    <message>
        <source>Tool Drawer</source>
        <translation>Open or close the viewing tools</translation>
    </message>
    <message>
        <source>Tool Mirror</source>
        <translation>Mirror the live view</translation>
    </message>
    <message>
        <source>Tool Rotate</source>
        <translation>Rotate the live view a quarter turn</translation>
    </message>
    <message>
        <source>Tool Grids</source>
        <translation>Framing grid</translation>
    </message>
    <message>
        <source>Tool Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Tool Peaking</source>
        <translation>Focus peaking</translation>
    </message>
    <message>
        <source>Tool Clipping</source>
        <translation>Highlight clipping: stripes over pure white</translation>
    </message>
    <message>
        <source>Tool Readout</source>
        <translation>Frames per second and frame age</translation>
    </message>
    <message>
        <source>Tool Zebras</source>
        <translation>Zebras: stripes over highlights</translation>
    </message>
    <message>
        <source>Tool False Colour</source>
        <translation>False colour: exposure as a colour scale</translation>
    </message>
    <message>
        <source>Tool Waveform</source>
        <translation>Waveform and RGB parade</translation>
    </message>
    <message>
        <source>Tool Overlay</source>
        <translation>Overlay of a reference picture</translation>
    </message>
    <message>
        <source>Waveform Panel</source>
        <translation>Waveform: click to switch between luma and RGB parade</translation>
    </message>
    <message>
        <source>Waveform Luma</source>
        <translation>Luma waveform</translation>
    </message>
    <message>
        <source>Waveform Parade</source>
        <translation>RGB parade</translation>
    </message>
    <message>
        <source>Aid Percent</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Zebra Shadows</source>
        <translation>Zebras over shadows</translation>
    </message>
    <message>
        <source>Zebra Shadow Level</source>
        <translation>Shadows at %1 %</translation>
    </message>
    <message>
        <source>Overlay Difference</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>Overlay Last Capture</source>
        <translation>Last capture</translation>
    </message>
    <message>
        <source>Overlay Choose Picture</source>
        <translation>Choose Picture…</translation>
    </message>
    <message>
        <source>Overlay Choose Title</source>
        <translation>Reference Picture for the Overlay</translation>
    </message>
    <message>
        <source>Overlay Use Picture</source>
        <translation>Use as Overlay Reference</translation>
    </message>
    <message>
        <source>Overlay No Reference</source>
        <translation>No reference picture: take a picture or choose one from the strip</translation>
    </message>
    <message>
        <source>Overlay Reference Unreadable</source>
        <translation>The reference picture %1 cannot be read: choose another one</translation>
    </message>
    <message>
        <source>False Colour Legend</source>
        <translation>False colour scale</translation>
    </message>
    <message>
        <source>False Colour Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>False Colour Shadows</source>
        <translation>Shadows</translation>
    </message>
    <message>
        <source>False Colour Mid Grey</source>
        <translation>18 % grey</translation>
    </message>
    <message>
        <source>False Colour Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>False Colour Bright</source>
        <translation>Bright</translation>
    </message>
    <message>
        <source>False Colour Clipped</source>
        <translation>Clipped</translation>
    </message>
    <message>
        <source>Tool Zoom</source>
        <translation>Zoom in one step, or back out</translation>
    </message>
    <message>
        <source>Tool Exif</source>
        <translation>Shooting details of the picture</translation>
    </message>
    <message>
        <source>Tool Picture Histogram</source>
        <translation>Histogram of the picture</translation>
    </message>
    <message>
        <source>Tool Download</source>
        <translation>Download the picture</translation>
    </message>
    <message>
        <source>Tool Delete</source>
        <translation>Delete the picture from the camera</translation>
    </message>
    <message>
        <source>Shutter Tip</source>
        <translation>Shutter (Space)</translation>
    </message>
    <message>
        <source>Live View Readout</source>
        <translation>%1 fps · %2 ms</translation>
    </message>
    <message>
        <source>Network Window Title</source>
        <translation>Box Network</translation>
    </message>
    <message>
        <source>Use a Network</source>
        <translation>Have the box join a Wi-Fi network</translation>
    </message>
    <message>
        <source>Forget Password</source>
        <translation>Forget the saved password</translation>
    </message>
    <message>
        <source>Show Password</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>Security None</source>
        <translation>None (open network)</translation>
    </message>
    <message>
        <source>Security WEP</source>
        <translation>WEP</translation>
    </message>
    <message>
        <source>Security WPA</source>
        <translation>WPA Personal</translation>
    </message>
    <message>
        <source>Security WPA2</source>
        <translation>WPA2 Personal</translation>
    </message>
    <message>
        <source>Network Name Empty</source>
        <translation>Enter the network's name.</translation>
    </message>
    <message>
        <source>Network Name Comma</source>
        <translation>The box cannot join a network whose name contains a comma.</translation>
    </message>
    <message>
        <source>Network Name Unsupported</source>
        <translation>The network name contains characters the box cannot take (line breaks or other control characters).</translation>
    </message>
    <message>
        <source>Network Name Too Long</source>
        <translation>The network name is longer than 32 bytes, which no Wi-Fi network allows.</translation>
    </message>
    <message>
        <source>Network Security Unknown</source>
        <translation>Choose the network's security.</translation>
    </message>
    <message>
        <source>Network Password Empty</source>
        <translation>Enter the network's password.</translation>
    </message>
    <message>
        <source>Network Password Unsupported</source>
        <translation>The password contains characters the box cannot take (line breaks or other control characters).</translation>
    </message>
    <message>
        <source>Network Password Too Long</source>
        <translation>The password is longer than 64 bytes, which no Wi-Fi network allows.</translation>
    </message>
    <message>
        <source>Password Not Saved No Store</source>
        <translation>The box joined “%1”, but its password could not be saved: no credential store (keyring) is available. The store said: %2</translation>
    </message>
    <message>
        <source>Password Not Saved</source>
        <translation>The box joined “%1”, but its password could not be saved. The credential store said: %2</translation>
    </message>
    <message>
        <source>Joining Network</source>
        <translation>Asking the box to join “%1”…</translation>
    </message>
    <message>
        <source>Network Joined</source>
        <translation>The box accepted “%1”.</translation>
    </message>
    <message>
        <source>Join Failed</source>
        <translation>The box could not join “%1”.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Leaving Network</source>
        <translation>Asking the box to leave its network…</translation>
    </message>
    <message>
        <source>Leave Failed</source>
        <translation>The box could not leave its network.</translation>
    </message>
    <message>
        <source>Restart Countdown</source>
        <translation>The box is changing its network: %1 s left…</translation>
    </message>
    <message>
        <source>Firmware Update Running</source>
        <translation>A firmware update is already running.</translation>
    </message>
    <message>
        <source>Firmware Reading Version</source>
        <translation>Reading the box's firmware version…</translation>
    </message>
    <message>
        <source>Firmware Step</source>
        <translation>Step %1 of 4</translation>
    </message>
    <message>
        <source>Firmware Checking</source>
        <translation>The box is checking the firmware file…</translation>
    </message>
    <message>
        <source>Firmware Uploading</source>
        <translation>Sending the firmware (%1 KB). Do not switch the box off or move it away.</translation>
    </message>
    <message>
        <source>Firmware Verifying</source>
        <translation>Reconnecting to the box to read its new version…</translation>
    </message>
    <message>
        <source>Firmware No Answer</source>
        <translation>The box did not answer after its restart. Check that it is switched on, then look at its version on the connection screen.</translation>
    </message>
    <message>
        <source>Firmware Not Updated</source>
        <translation>The box restarted but reports firmware %1, not the new version. The update did not take; try again.</translation>
    </message>
    <message>
        <source>Firmware Refused</source>
        <translation>The firmware update was not started.</translation>
    </message>
    <message>
        <source>Firmware File Missing</source>
        <translation>The firmware file %1 is missing.</translation>
    </message>
    <message>
        <source>Firmware File Empty</source>
        <translation>The firmware file %1 is empty.</translation>
    </message>
    <message>
        <source>Firmware MD5 Unreadable</source>
        <translation>%1 is not a valid MD5 file.</translation>
    </message>
    <message>
        <source>Firmware MD5 Mismatch</source>
        <translation>The firmware image %1 does not match its MD5 file; it may be damaged.</translation>
    </message>
    <message>
        <source>Firmware No Build</source>
        <translation>This box needs the %1 build, which is not available.</translation>
    </message>
    <message>
        <source>Feature Not On Camera</source>
        <translation>This camera cannot run this program.</translation>
    </message>
    <message>
        <source>Feature Not On Model</source>
        <translation>This camera model cannot run this program from the box.</translation>
    </message>
    <message>
        <source>Feature Not In Mode</source>
        <translation>The camera&apos;s current shooting mode does not allow this program.</translation>
    </message>
    <message>
        <source>Preset Refused</source>
        <translation>The preset cannot be loaded: %1</translation>
    </message>
    <message>
        <source>Preset Save Failed</source>
        <translation>The preset could not be saved: %1</translation>
    </message>
    <message>
        <source>Property Refused</source>
        <translation>The camera did not take the value: %1</translation>
    </message>
    <message>
        <source>Program Running Title</source>
        <translation>A program is running</translation>
    </message>
    <message>
        <source>Program Running Message</source>
        <translation>Stop the running program first? It ends as its own stop does: the shutter is closed and the camera is put back as it was.</translation>
    </message>
    <message>
        <source>Program Running Quit Message</source>
        <translation>Stop the running program before quitting? It ends as its own stop does: the shutter is closed and the camera is put back as it was.</translation>
    </message>
    <message>
        <source>Program On Box Message</source>
        <translation>The box runs this time-lapse by itself: it can go on without this application, or be cancelled now.</translation>
    </message>
    <message>
        <source>Stop Program</source>
        <translation>Stop the Program</translation>
    </message>
    <message>
        <source>Stop And Quit</source>
        <translation>Stop It and Quit</translation>
    </message>
    <message>
        <source>Quit Leaving Job On Box</source>
        <translation>Quit and Leave It to the Box</translation>
    </message>
    <message>
        <source>Do Not Quit</source>
        <translation>Don’t Quit</translation>
    </message>
    <message>
        <source>Stay On Page</source>
        <translation>Stay on This Page</translation>
    </message>
    <message>
        <source>Keep This Program</source>
        <translation>Keep This Program</translation>
    </message>
    <message>
        <source>Focus Stacking Failed</source>
        <translation>The focus stack stopped before its last picture.</translation>
    </message>
    <message>
        <source>Bulb Start</source>
        <translation>Start Exposure</translation>
    </message>
    <message>
        <source>Bulb End</source>
        <translation>End Exposure</translation>
    </message>
    <message>
        <source>Bulb Length</source>
        <translation>Exposure: %1 s</translation>
    </message>
    <message>
        <source>Bulb Progress</source>
        <translation>%1 s of %2 s, %3 s left</translation>
    </message>
    <message>
        <source>Bulb Opening</source>
        <translation>Opening the shutter…</translation>
    </message>
    <message>
        <source>Bulb Closing</source>
        <translation>Closing the shutter…</translation>
    </message>
    <message>
        <source>Bulb Done</source>
        <translation>The exposure of %1 s is complete.</translation>
    </message>
    <message>
        <source>Bulb Ended Early</source>
        <translation>The exposure was ended after %1 s of %2 s.</translation>
    </message>
    <message>
        <source>Bulb Failed</source>
        <translation>The exposure failed: %1</translation>
    </message>
    <message>
        <source>Pictures Taken</source>
        <translation>%1 of %2 pictures taken.</translation>
    </message>
    <message>
        <source>Leave Running On Box</source>
        <translation>Leave It to the Box</translation>
    </message>
    <message>
        <source>Bracketing Start Outside List</source>
        <translation>The camera is set to %1, which is not in this list, so the series starts from the middle of the list.</translation>
    </message>
    <message>
        <source>Bracketing Wrong Mode</source>
        <translation>Nothing can be bracketed in this shooting mode. Choose a mode in which the exposure can be set (P, A/Av, S/Tv or M).</translation>
    </message>
    <message>
        <source>Focus Nearer Name</source>
        <translation>Focus nearer</translation>
    </message>
    <message>
        <source>Focus Farther Name</source>
        <translation>Focus farther</translation>
    </message>
    <message>
        <source>Tool Drawer Name</source>
        <translation>Viewing tools</translation>
    </message>
    <message>
        <source>Readout Accessible Name</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Battery Level Name</source>
        <translation>Battery %1%</translation>
    </message>
    <message>
        <source>Battery Unknown Name</source>
        <translation>Battery level unknown</translation>
    </message>
    <message>
        <source>Album Grid Name</source>
        <translation>Pictures on the card</translation>
    </message>
    <message>
        <source>EXIF Text Name</source>
        <translation>EXIF details</translation>
    </message>
    <message>
        <source>Picture Area Name</source>
        <translation>Live view picture</translation>
    </message>
    <message>
        <source>EXIF Previous</source>
        <translation>Previous picture</translation>
    </message>
    <message>
        <source>EXIF Next</source>
        <translation>Next picture</translation>
    </message>
    <message>
        <source>Capture Menu</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Live View Menu</source>
        <translation>Live View</translation>
    </message>
    <message>
        <source>Autofocus Menu</source>
        <translation>Autofocus</translation>
    </message>
    <message>
        <source>EXIF Menu</source>
        <translation>Show EXIF</translation>
    </message>
    <message>
        <source>Session Menu</source>
        <translation>Session…</translation>
    </message>
    <message>
        <source>Start Program Menu</source>
        <translation>Start Program</translation>
    </message>
    <message>
        <source>Stop Program Menu</source>
        <translation>Stop Program</translation>
    </message>
</context>
</TS>
