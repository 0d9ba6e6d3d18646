<Machines Database Mivo V="3.0">
<MACHINE_DESCRIPTION name="Fraiseuse" description="Centre d'usinage 3 axes, ISO RS274NGC"/>
<MECA_CONFIGURATION v="2.0">
<datas type="1" max_feed_rate="9999" min_feed_rate="10" output_first_move="0" rapid_feed="9999" max_spindle="99999" min_spindle="10" tool_chge_time="2" h_mini="0"/>
<start_pos X="0" Y="0" Z="400"/>
<tl_chge_pos X="0" Y="0" Z="400"/>
<tool_file name="outils_fraiseuse.tls"/>
<postprocessor name="Ostravel.so" options="ISO_Fraisage.dpp -m -ngc"/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file="ngc"/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
<MACHINE_DESCRIPTION name="Defonceuse" description="Défonceuse 3 axes bois et plastiques"/>
<MECA_CONFIGURATION v="2.0">
<datas type="1" max_feed_rate="15000" min_feed_rate="10" output_first_move="0" rapid_feed="20000" max_spindle="24000" min_spindle="6000" tool_chge_time="5" h_mini="0"/>
<start_pos X="0" Y="0" Z="100"/>
<tl_chge_pos X="0" Y="0" Z="100"/>
<tool_file name="outils_defonceuse.tls"/>
<postprocessor name="Nexolin.so" options="Nexolin_Defonceuse.dpp -m"/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file="nc"/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
<MACHINE_DESCRIPTION name="Tour" description="Tour 2 axes, ISO RS274NGC"/>
<MECA_CONFIGURATION v="2.0">
<datas type="2" max_feed_rate="3000" min_feed_rate="1" output_first_move="0" rapid_feed="6000" max_spindle="4000" min_spindle="50" tool_chge_time="2" h_mini="0"/>
<start_pos X="150" Y="0" Z="150"/>
<tl_chge_pos X="150" Y="0" Z="150"/>
<tool_file name="outils_tour.tls"/>
<postprocessor name="Ostravel.so" options="ISO_Tour.dpp -m -ngc"/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file="ngc"/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
<MACHINE_DESCRIPTION name="Fraiseuse APT" description="Centre d'usinage 3 axes, sortie APT"/>
<MECA_CONFIGURATION v="2.0">
<datas type="1" max_feed_rate="9999" min_feed_rate="10" output_first_move="0" rapid_feed="9999" max_spindle="99999" min_spindle="10" tool_chge_time="2" h_mini="0"/>
<start_pos X="0" Y="0" Z="400"/>
<tl_chge_pos X="0" Y="0" Z="400"/>
<tool_file name="outils_apt.tls"/>
<postprocessor name="Druvane.so" options=""/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file="apt"/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
<MACHINE_DESCRIPTION name="Fraiseuse conversationnelle" description="Fraiseuse 3 axes, commande conversationnelle"/>
<MECA_CONFIGURATION v="2.0">
<datas type="1" max_feed_rate="9999" min_feed_rate="10" output_first_move="0" rapid_feed="9999" max_spindle="10000" min_spindle="10" tool_chge_time="2" h_mini="0"/>
<start_pos X="0" Y="0" Z="400"/>
<tl_chge_pos X="0" Y="0" Z="400"/>
<tool_file name="outils_conversationnel.tls"/>
<postprocessor name="Taumbrel.so" options="Taumbrel_Fraiseuse.dpp -m"/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file=""/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
<MACHINE_DESCRIPTION name="Centre IMF" description="Centre d'usinage 3 axes, programmes IMF"/>
<MECA_CONFIGURATION v="2.0">
<datas type="1" max_feed_rate="6000" min_feed_rate="10" output_first_move="0" rapid_feed="6000" max_spindle="24000" min_spindle="100" tool_chge_time="5" h_mini="0"/>
<start_pos X="0" Y="0" Z="100"/>
<tl_chge_pos X="0" Y="0" Z="100"/>
<tool_file name="outils_imf.tls"/>
<postprocessor name="Pemberon.so" options="Pemberon_IMF.dpp"/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file="nc"/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
<MACHINE_DESCRIPTION name="Centre panneaux" description="Centre d'usinage de panneaux: défonceuse et perçage"/>
<MECA_CONFIGURATION v="2.0">
<datas type="1" max_feed_rate="15000" min_feed_rate="10" output_first_move="0" rapid_feed="30000" max_spindle="24000" min_spindle="2000" tool_chge_time="8" h_mini="0"/>
<start_pos X="0" Y="0" Z="100"/>
<tl_chge_pos X="0" Y="0" Z="100"/>
<tool_file name="outils_panneaux.tls"/>
<postprocessor name="Grisolde.so" options="Grisolde_Panneaux.dpp"/>
</MECA_CONFIGURATION>
<RS232_CONFIGURATION v="3.0">
<port number="1" baudrate="4" parity="0" databits="0" stopbits="0" ctrlflux="5" xoff="\19", xon="\17", Rts_on="1", Dtr_on="1"/>
</RS232_CONFIGURATION>
<RECEIVE_CONFIGURATION v="1.0">
<parameters1 end_reception="" ignored_char="2" endoflines="\13\10" ignorelinewith="" remove_empty_line="0"/>
<parameters2 remove_spaces="0" reply_to_start="" send_to_receive="" start_receive_after="" timeout="30"/>
</RECEIVE_CONFIGURATION>
<SEND_CONFIGURATION v="1.0">
<parameters1 endoflines="\13\10" end_by="" ignore_lines_with="" ignore_those_car="" remove_spaces="0" replace_tab="0"/>
<parameters2 start_after="" delay_before_next_line="0" wait_for_xon="0" close_tranfert_by=""/>
</SEND_CONFIGURATION>
<FILES_CONFIGURATION v="1.0">
<parameters1 default_dir="" ext_file=""/>
</FILES_CONFIGURATION>
<FEED_MODULATION v="1.0">
<parameters1 f_mini="" f_maxi="" r_mini="" r_maxi="" factor="$RC/$RB"/>
</FEED_MODULATION>
<AXIS_PROPERTIES v="1.0">
</AXIS_PROPERTIES>
</MACHINE_DESCRIPTION>
