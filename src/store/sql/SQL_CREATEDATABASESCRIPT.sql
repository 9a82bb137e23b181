CREATE TABLE IF NOT EXISTS meta(
  tag TEXT NOT NULL,
  value TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS client(
  id TEXT NOT NULL,
  name TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS meeting(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  meetingdate TEXT NOT NULL,
  publicpart INTEGER NOT NULL,
  nonepublicpart INTEGER NOT NULL,
  publicstarttime TEXT NOT NULL,
  nonepublicstarttime TEXT NOT NULL,
  publicendtime TEXT NOT NULL,
  nonepublicendtime TEXT NOT NULL,
  absolutestarttime TEXT NOT NULL,
  meetingstate INTEGER NOT NULL,
  num TEXT NOT NULL,
  expirationdate TEXT NOT NULL,
  snapdatetime TEXT NOT NULL,
  committeename TEXT NOT NULL,
  committeeid TEXT NOT NULL,
  locationname TEXT NOT NULL,
  pos1caption TEXT NOT NULL,
  pos1content TEXT NOT NULL,
  pos2caption TEXT NOT NULL,
  pos2content TEXT NOT NULL,
  pos3caption TEXT NOT NULL,
  pos3content TEXT NOT NULL,
  pos4caption TEXT NOT NULL,
  pos4content TEXT NOT NULL,
  pos5caption TEXT NOT NULL,
  pos5content TEXT NOT NULL,
  pos6caption TEXT NOT NULL,
  pos6content TEXT NOT NULL,
  pos7caption TEXT NOT NULL,
  pos7content TEXT NOT NULL,
  pos8caption TEXT NOT NULL,
  pos8content TEXT NOT NULL,
  pos9caption TEXT NOT NULL,
  pos9content TEXT NOT NULL,
  pos10caption TEXT NOT NULL,
  pos10content TEXT NOT NULL,
  pos11caption TEXT NOT NULL,
  pos11content TEXT NOT NULL,
  pos12caption TEXT NOT NULL,
  pos12content TEXT NOT NULL,
  pos13caption TEXT NOT NULL,
  pos13content TEXT NOT NULL,
  pos14caption TEXT NOT NULL,
  pos14content TEXT NOT NULL,
  pos15caption TEXT NOT NULL,
  pos15content TEXT NOT NULL,
  lastsync TEXT NOT NULL,
  syncstate INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS agendaitem(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  meetingid TEXT NOT NULL,
  numbering TEXT NOT NULL,
  conordertype TEXT NOT NULL,
  restricted INTEGER NOT NULL,
  conorderid TEXT NOT NULL,
  conorder_order INTEGER NOT NULL,
  editor TEXT NOT NULL,
  orderinmeeting INTEGER NOT NULL,
  committeename TEXT NOT NULL,
  committeeid TEXT NOT NULL,
  agendaitemtype TEXT NOT NULL,
  meetingdate TEXT NOT NULL,
  globalid TEXT NOT NULL,
  internalfilename TEXT NOT NULL,
  snapdatetime TEXT NOT NULL,
  lastsync TEXT NOT NULL,
  syncstate INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS webdocument(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  documentdate TEXT NOT NULL,
  fileext TEXT NOT NULL,
  internalfilename TEXT NOT NULL,
  lastsync TEXT NOT NULL,
  snapdatetime TEXT NOT NULL,
  description TEXT NOT NULL,
  folderid TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS webfolder(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  isprotected INTEGER NOT NULL,
  parentid TEXT NOT NULL,
  lastsync TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS documentagendaitem(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  meetingid TEXT NOT NULL,
  agendaitemid TEXT NOT NULL,
  documentdate TEXT NOT NULL,
  fileext TEXT NOT NULL,
  internalfilename TEXT NOT NULL,
  order_ INTEGER NOT NULL,
  snapdatetime TEXT NOT NULL,
  lastsync TEXT NOT NULL,
  syncstate INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS documentmeeting(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  meetingid TEXT NOT NULL,
  isprotected INTEGER NOT NULL,
  fileext TEXT NOT NULL,
  internalfilename TEXT NOT NULL,
  snapdatetime TEXT NOT NULL,
  lastsync TEXT NOT NULL,
  syncstate INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS unreaditem(
  id TEXT NOT NULL,
  objecttype INTEGER NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  op TEXT NOT NULL,
  opdatetime TEXT NOT NULL,
  read INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS wordobjectmapping(
  objectid TEXT NOT NULL,
  wordid INTEGER NOT NULL,
  objecttype INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS note(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  objectid TEXT NOT NULL,
  objecttype INTEGER NOT NULL,
  clientid TEXT NOT NULL,
  creationdatetime TEXT NOT NULL,
  lastchangedatetime TEXT NOT NULL,
  note TEXT NOT NULL,
  isdeleted INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS userfolder(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  objectid TEXT NOT NULL,
  objecttype INTEGER NOT NULL,
  creationdatetime TEXT NOT NULL,
  lastchangedatetime TEXT NOT NULL,
  isdeleted INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS userdocument(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  fileext TEXT NOT NULL,
  internalfilename TEXT NOT NULL,
  creationdatetime TEXT NOT NULL,
  lastchangedatetime TEXT NOT NULL,
  expirationdate TEXT NOT NULL,
  isdeleted INTEGER NOT NULL,
  description TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS userfolderuserdocument(
  folderid TEXT NOT NULL,
  documentid TEXT NOT NULL,
  lastchangedatetime TEXT NOT NULL,
  isdeleted INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS userdocumentlink(
  documentid TEXT NOT NULL,
  objectid TEXT NOT NULL,
  objecttype INTEGER NOT NULL,
  lastchangedatetime TEXT NOT NULL,
  isdeleted INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS pdfversion(
  id TEXT NOT NULL,
  objectid TEXT NOT NULL,
  objecttype INTEGER NOT NULL,
  internalfilename TEXT NOT NULL,
  creationdatetime TEXT NOT NULL,
  lastchangedatetime TEXT NOT NULL,
  isdeleted INTEGER NOT NULL);--|
CREATE TABLE IF NOT EXISTS committee(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  printorder TEXT NOT NULL,
  chairmanid TEXT NOT NULL,
  chairmandeputy1id TEXT NOT NULL,
  chairmandeputy2id TEXT NOT NULL,
  chairmandeputy3id TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS function(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  printorder TEXT NOT NULL,
  malename TEXT NOT NULL,
  femalename TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS party(
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  clientid TEXT NOT NULL,
  printorder TEXT NOT NULL,
  chairmanid TEXT NOT NULL,
  chairmandeputy1id TEXT NOT NULL,
  chairmandeputy2id TEXT NOT NULL,
  chairmandeputy3id TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS person(
  id TEXT NOT NULL,
  displayname TEXT NOT NULL,
  forename TEXT NOT NULL,
  surname TEXT NOT NULL,
  title TEXT NOT NULL,
  salutationtype TEXT NOT NULL,
  salutationtypepostaladdress TEXT NOT NULL,
  city TEXT NOT NULL,
  email1 TEXT NOT NULL,
  email2 TEXT NOT NULL,
  fax1 TEXT NOT NULL,
  fax2 TEXT NOT NULL,
  mobile1 TEXT NOT NULL,
  mobile2 TEXT NOT NULL,
  phone1 TEXT NOT NULL,
  phone2 TEXT NOT NULL,
  street TEXT NOT NULL,
  zip TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS personfunctionlink(
  personid TEXT NOT NULL,
  functionid TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS personpartylink(
  personid TEXT NOT NULL,
  partyid TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS personcommitteelink(
  personid TEXT NOT NULL,
  committeeid TEXT NOT NULL,
  functionid TEXT NOT NULL,
  partyid TEXT NOT NULL);--|
CREATE INDEX IF NOT EXISTS idx_wordobjectmapping_oi ON wordobjectmapping(objectid, objecttype);--|
CREATE INDEX IF NOT EXISTS idx_wordobjectmapping_wi ON wordobjectmapping(wordid, objecttype, objectid);--|
CREATE INDEX IF NOT EXISTS idx_client_id ON client(id);--|
CREATE INDEX IF NOT EXISTS idx_meeting_id ON meeting(id);--|
CREATE INDEX IF NOT EXISTS idx_agendaitem_id ON agendaitem(id);--|
CREATE INDEX IF NOT EXISTS idx_webdocument_id ON webdocument(id);--|
CREATE INDEX IF NOT EXISTS idx_webfolder_id ON webfolder(id);--|
CREATE INDEX IF NOT EXISTS idx_documentagendaitem_id ON documentagendaitem(id);--|
CREATE INDEX IF NOT EXISTS idx_documentmeeting_id ON documentmeeting(id);--|
CREATE INDEX IF NOT EXISTS idx_note_id ON note(id);--|
CREATE INDEX IF NOT EXISTS idx_userfolder_id ON userfolder(id);--|
CREATE INDEX IF NOT EXISTS idx_userdocument_id ON userdocument(id);--|
CREATE INDEX IF NOT EXISTS idx_pdfversion_id ON pdfversion(id);--|
CREATE INDEX IF NOT EXISTS idx_committee_id ON committee(id);--|
CREATE INDEX IF NOT EXISTS idx_function_id ON function(id);--|
CREATE INDEX IF NOT EXISTS idx_party_id ON party(id);--|
CREATE INDEX IF NOT EXISTS idx_person_id ON person(id);--|
CREATE INDEX IF NOT EXISTS idx_unreaditem_id ON unreaditem(id, objecttype);--|
CREATE INDEX IF NOT EXISTS idx_agendaitem_meetingid ON agendaitem(meetingid);--|
CREATE INDEX IF NOT EXISTS idx_documentmeeting_meetingid ON documentmeeting(meetingid);--|
CREATE INDEX IF NOT EXISTS idx_documentagendaitem_agendaitemid ON documentagendaitem(agendaitemid);--|
CREATE INDEX IF NOT EXISTS idx_meeting_meetingdate ON meeting(meetingdate, meetingstate);--|
